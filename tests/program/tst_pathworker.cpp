// The path worked out on the worker's thread: the same path as worked out
// on the caller's, after a whole build or an edit; newer work replaces older
// work; a worker that goes while working leaves nothing behind.
#include "pathworker.h"
#include "rowvectorsource.h"

#include <QtTest>

namespace {

ProgramRow row(uint16_t code, const QString &p1 = QString(), const QString &p2 = QString(),
               const QString &p3 = QString(), const QString &p4 = QString())
{
    ProgramRow r;
    r.code = code;
    r.texts[0] = p1;
    r.texts[1] = p2;
    r.texts[2] = p3;
    r.texts[3] = p4;
    return r;
}

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// Every kind of row the path follows, unreadable rows among them.
QVector<ProgramRow> mixedProgram(int n)
{
    QVector<ProgramRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double x = (i % 97) * 1.5, y = (i % 89) * 2.0;
        switch (i % 11) {
        case 0: rows.append(row(0x101, num(40 + i % 7), "300", "300")); break;
        case 1: rows.append(row(0x203, "3", num(x), num(y))); break;
        case 2: rows.append(row(0x20B, num(x + 4), num(y), num(x + 2), num(y))); break;
        case 3: rows.append(row(0x201, "1", "0.5")); break;
        case 4: rows.append(row(0x202, "3", num(y), num(x))); break;
        case 5: rows.append(row(0x301, "20")); break;
        case 6: rows.append(row(0x204, num(x), num(y), num(i % 3))); break;
        case 7: rows.append(row(0x103, "0", num(30 + i % 5), "400", "400")); break;
        case 8: rows.append(row(0x205, num(x), num(y + 6), num(x), num(y + 3))); break;
        case 9: rows.append(i % 4 ? row(0x209, "0", "1", "2") : row(0x203, "3", "1o", num(y))); break;
        default: rows.append(row(0x201, "3", "-2", "1")); break;
        }
    }
    return rows;
}

QVector<ProgramRow> relativeProgram(int n)
{
    return QVector<ProgramRow>(n, row(0x201, "3", "1", "0.5"));
}

// The first difference between two paths, or an empty text.
QString difference(const ProgramPath &got, const ProgramPath &want)
{
    if (got.segments().size() != want.segments().size())
        return QString("segments %1, expected %2").arg(got.segments().size()).arg(want.segments().size());
    for (int i = 0; i < want.segments().size(); ++i) {
        const ProgramPath::Segment &a = got.segments().at(i), &b = want.segments().at(i);
        if (a.row != b.row || a.kind != b.kind || a.start != b.start || a.end != b.end || a.sweep != b.sweep ||
            a.seconds != b.seconds)
            return QString("segment %1 (row %2, expected row %3)").arg(i).arg(a.row).arg(b.row);
    }
    if (got.gaps().size() != want.gaps().size())
        return QString("gaps %1, expected %2").arg(got.gaps().size()).arg(want.gaps().size());
    for (int i = 0; i < want.gaps().size(); ++i) {
        if (got.gaps().at(i).row != want.gaps().at(i).row || got.gaps().at(i).at != want.gaps().at(i).at)
            return QString("gap %1").arg(i);
    }
    if (std::fabs(got.totalSeconds() - want.totalSeconds()) > 1e-9 * std::max(1.0, want.totalSeconds()))
        return QString("run time %1, expected %2").arg(got.totalSeconds()).arg(want.totalSeconds());
    if (got.xyBounds() != want.xyBounds() || got.blockBounds() != want.blockBounds())
        return QStringLiteral("bounds");
    if (got.startPoint() != want.startPoint())
        return QStringLiteral("start point");
    return QString();
}

ProgramPath builtHere(const QVector<ProgramRow> &rows, const ProgramPath::Point &start = {})
{
    ProgramPath path;
    path.build(RowVectorSource(rows), start);
    return path;
}

// Collects what a worker delivers.
struct Results
{
    explicit Results(PathWorker &worker)
    {
        QObject::connect(&worker, &PathWorker::finished, &worker, [this](const ProgramPath &path) { paths << path; });
    }
    QVector<ProgramPath> paths;
};

} // namespace

Q_DECLARE_METATYPE(ProgramRow)

class TstPathWorker : public QObject
{
    Q_OBJECT
private slots:
    void sameAsWorkedOutHere_data();
    void sameAsWorkedOutHere();
    void newerWorkReplacesOlder();
    void cancelledUpdateHandsItsBaseBack_data();
    void cancelledUpdateHandsItsBaseBack();
    void goesWhileWorking();
};

void TstPathWorker::sameAsWorkedOutHere_data()
{
    QTest::addColumn<QVector<ProgramRow>>("before");
    QTest::addColumn<int>("edit");   // -1 a whole build; 0 change, 1 insert, 2 remove
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");

    const QVector<ProgramRow> mixed = mixedProgram(6000);
    const QVector<ProgramRow> relative = relativeProgram(6000);
    QVector<ProgramRow> ended = mixedProgram(3000);
    ended.insert(1500, row(0x307));   // "Exit": the rest is never run
    QTest::newRow("whole, mixed with unreadable rows") << mixed << -1 << 0 << 0;
    QTest::newRow("whole, relative moves") << relative << -1 << 0 << 0;
    QTest::newRow("whole, an exit in the middle") << ended << -1 << 0 << 0;
    QTest::newRow("whole, no rows") << QVector<ProgramRow>() << -1 << 0 << 0;
    QTest::newRow("a line end changed") << mixed << 0 << 3001 << 1;
    QTest::newRow("a line end made unreadable") << mixed << 3 << 3001 << 1;
    QTest::newRow("an early relative move changed") << relative << 0 << 2 << 1;
    QTest::newRow("moves inserted early") << mixed << 1 << 10 << 5;
    QTest::newRow("rows removed in the middle") << mixed << 2 << 2500 << 300;
    QTest::newRow("the exit removed") << ended << 2 << 1500 << 1;
    QTest::newRow("rows inserted after the exit") << ended << 1 << 2000 << 3;
}

// The result equals the path worked out here from the same rows, and the
// path an update started from is left as it was (it is shared, not copied,
// until the worker changes it).
void TstPathWorker::sameAsWorkedOutHere()
{
    QFETCH(QVector<ProgramRow>, before);
    QFETCH(int, edit);
    QFETCH(int, at);
    QFETCH(int, count);
    const ProgramPath::Point start{3, -4, 1};
    QVector<ProgramRow> after = before;
    int oldCount = 0, newCount = 0;
    switch (edit) {
    case 0:
        after[at] = row(0x203, "3", "77", "-5");
        oldCount = newCount = 1;
        break;
    case 1:
        after.insert(at, count, row(0x204, "12", "13", "2"));
        newCount = count;
        break;
    case 2:
        after.remove(at, count);
        oldCount = count;
        break;
    case 3:
        after[at] = row(0x203, "3", "7x", "-5");
        oldCount = newCount = 1;
        break;
    default:
        break;
    }
    const ProgramPath base = builtHere(before, start);
    PathWorker worker;
    Results results(worker);
    if (edit < 0)
        worker.startBuild(RowVectorSource(after).frozen(), start);
    else
        worker.startUpdate(RowVectorSource(after).frozen(), base, at, oldCount, newCount);
    QVERIFY(worker.isBusy());
    QTRY_COMPARE(results.paths.size(), 1);
    QVERIFY(!worker.isBusy());
    const QString wrong = difference(results.paths.first(), builtHere(after, start));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QString touched = difference(base, builtHere(before, start));
    QVERIFY2(touched.isEmpty(), qPrintable("the base changed: " + touched));
}

// Work started while other work is under way replaces it: only the newest
// result arrives, also after a cancel.
void TstPathWorker::newerWorkReplacesOlder()
{
    const QVector<ProgramRow> large = relativeProgram(300000);
    const QVector<ProgramRow> small = mixedProgram(2000);
    PathWorker worker;
    Results results(worker);
    worker.startBuild(RowVectorSource(large).frozen(), {});
    worker.startBuild(RowVectorSource(small).frozen(), {});
    QTRY_COMPARE(results.paths.size(), 1);
    QVERIFY(difference(results.paths.first(), builtHere(small)).isEmpty());

    worker.startBuild(RowVectorSource(large).frozen(), {});
    worker.cancel();
    QVERIFY(!worker.isBusy());
    worker.startBuild(RowVectorSource(small).frozen(), {5, 5, 5});
    QTRY_COMPARE(results.paths.size(), 2);
    QVERIFY(difference(results.paths.last(), builtHere(small, {5, 5, 5})).isEmpty());
    // The work runs in order: once later work is in, nothing older can come.
    worker.startBuild(RowVectorSource(small).frozen(), {});
    QTRY_COMPARE(results.paths.size(), 3);
    QVERIFY(difference(results.paths.last(), builtHere(small)).isEmpty());
}

void TstPathWorker::cancelledUpdateHandsItsBaseBack_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("newCount");   // rows the edit makes of one row
    QTest::addColumn<bool>("underWay");   // cancelled once the rows are being followed
    QTest::addColumn<bool>("returned");   // the base comes back (otherwise it is lost)

    QTest::newRow("cancelled before it began") << 2000 << 1 << false << true;
    QTest::newRow("cancelled while following the rows") << 1000000 << 1 << true << true;
    // Rows that do not fit the base: a whole build, which leaves nothing.
    QTest::newRow("an edit that does not fit the base") << 1000000 << 3 << true << false;
}

// An update handed a path and cancelled gives the path back as it was, or
// says that it is gone; it delivers no result either way.
void TstPathWorker::cancelledUpdateHandsItsBaseBack()
{
    QFETCH(int, rows);
    QFETCH(int, newCount);
    QFETCH(bool, underWay);
    QFETCH(bool, returned);
    QVector<ProgramRow> before = relativeProgram(rows);
    const ProgramPath base = builtHere(before, {1, 2, 3});
    QVector<ProgramRow> after = before;
    after[5] = row(0x201, "3", "2", "2");
    PathWorker worker;
    Results results(worker);
    QVector<quint64> back, lost;
    ProgramPath given;
    QObject::connect(&worker, &PathWorker::baseReturned, &worker, [&](quint64 update, const ProgramPath &path) {
        back << update;
        given = path;
    });
    QObject::connect(&worker, &PathWorker::baseLost, &worker, [&](quint64 update) { lost << update; });
    // Handed over as the preview does: a copy that shares nothing is left.
    const quint64 update = worker.startUpdate(RowVectorSource(after).frozen(), ProgramPath(base), 5, 1, newCount);
    if (underWay)
        QTRY_VERIFY(worker.progress() > 0);
    worker.cancel();
    QTRY_COMPARE(back.size() + lost.size(), 1);
    QCOMPARE(returned ? back : lost, QVector<quint64>{update});
    if (returned) {
        const QString wrong = difference(given, base);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(given.rowCount(), rows);
    }
    QTest::qWait(20);
    QVERIFY(results.paths.isEmpty());
}

// A worker deleted in the middle of a build stops it and delivers nothing;
// the rows it read may go at once.
void TstPathWorker::goesWhileWorking()
{
    int delivered = 0;
    {
        QVector<ProgramRow> rows = relativeProgram(500000);
        auto *worker = new PathWorker;
        QObject::connect(worker, &PathWorker::finished, this, [&delivered]() { ++delivered; });
        worker->startBuild(RowVectorSource(rows).frozen(), {});
        const ProgramPath base = builtHere(mixedProgram(3000));
        worker->discard(ProgramPath(base));
        QTRY_VERIFY(worker->progress() > 0);   // under way
        delete worker;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
}

QTEST_MAIN(TstPathWorker)
#include "tst_pathworker.moc"
