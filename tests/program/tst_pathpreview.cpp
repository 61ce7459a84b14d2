// The path preview as the operator sees it: unreadable rows marked, the
// current row on top of a dense drawing, edits drawn like a fresh preview,
// zoom, pan and click, and the layers of a run (travelled line, tool, way
// back) painted again only where they change.
#include "pathpreview.h"

#include <QtTest>

#include <cmath>
#include <functional>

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

bool isRed(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 140 && qRed(c) < 120;
}

// Pixels of a kind within radius of centre.
int count(const QImage &image, const QPointF &centre, int radius, const std::function<bool(QRgb)> &kind)
{
    int n = 0;
    const QPoint c = centre.toPoint();
    for (int y = c.y() - radius; y <= c.y() + radius; ++y) {
        for (int x = c.x() - radius; x <= c.x() + radius; ++x) {
            if (image.rect().contains(x, y) && kind(image.pixel(x, y)))
                ++n;
        }
    }
    return n;
}

QImage shot(PathPreview &preview)
{
    return preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int pixelsThatDiffer(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    }
    return differ;
}

// Why two paths differ, or an empty text.
QString difference(const ProgramPath &got, const ProgramPath &want)
{
    if (got.segments().size() != want.segments().size())
        return QString("segments %1, expected %2").arg(got.segments().size()).arg(want.segments().size());
    for (int i = 0; i < want.segments().size(); ++i) {
        const ProgramPath::Segment &a = got.segments().at(i), &b = want.segments().at(i);
        if (a.row != b.row || a.kind != b.kind || a.start != b.start || a.end != b.end || a.seconds != b.seconds)
            return QString("segment %1 (row %2, expected row %3)").arg(i).arg(a.row).arg(b.row);
    }
    if (got.gaps().size() != want.gaps().size())
        return QString("gaps %1, expected %2").arg(got.gaps().size()).arg(want.gaps().size());
    if (std::fabs(got.totalSeconds() - want.totalSeconds()) > 1e-9 * std::max(1.0, want.totalSeconds()))
        return QStringLiteral("run time");
    if (got.xyBounds() != want.xyBounds())
        return QStringLiteral("bounds");
    return QString();
}

// A zigzag filling a square, with relative moves that shift what follows
// them and an unreadable row.
QVector<ProgramRow> zigzag(int n)
{
    QVector<ProgramRow> rows;
    rows.append(row(0x203, "3", "0", "0"));
    for (int i = 1; i < n; ++i) {
        if (i % 50 == 25)
            rows.append(row(0x201, "3", "0.5", "-0.25"));
        else if (i == n / 3)
            rows.append(row(0x203, "3", "4x", "1"));
        else
            rows.append(row(0x203, "3", num(i % 2 ? 100 : 0), num(i * 100.0 / n)));
    }
    return rows;
}

ProgramPath builtHere(const QVector<ProgramRow> &rows)
{
    ProgramPath path;
    path.build(rows);
    return path;
}

bool isGreen(QRgb c)
{
    return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 120;
}

bool isViolet(QRgb c)
{
    return qRed(c) > 100 && qBlue(c) > 170 && qGreen(c) < 90;
}

// The region of the next paint of a widget.
class PaintRegion : public QObject
{
public:
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A square of lines with a half circle on its last side.
QVector<ProgramRow> squareWithArc()
{
    return {row(0x203, "3", "100", "0"), row(0x203, "3", "100", "100"), row(0x203, "3", "0", "100"),
            row(0x205, "0", "0", "0", "50")};
}

} // namespace

class TstPathPreview : public QObject
{
    Q_OBJECT
private slots:
    void unreadableRowIsMarkedAndTheRestDrawn();
    void currentRowDrawnOnTopOfADenseCluster();
    void editDrawsWhatAFreshPreviewDraws_data();
    void editDrawsWhatAFreshPreviewDraws();
    void wheelZoomsDragPansClickSelects();
    void workedOutOffTheThreadAsHere_data();
    void workedOutOffTheThreadAsHere();
    void longEditOfAWorkedOutPathGoesOffTheThread_data();
    void longEditOfAWorkedOutPathGoesOffTheThread();
    void wideChangeRedrawnOffTheThread();
    void deletedWhileWorking();
    void runLayersFollowTheViewAndClear();
    void liveChangesRepaintWhereTheyShow_data();
    void liveChangesRepaintWhereTheyShow();
};

void TstPathPreview::unreadableRowIsMarkedAndTheRestDrawn()
{
    PathPreview preview;
    preview.resize(300, 300);
    preview.setRows({row(0x203, "3", "100", "0"), row(0x203, "3", "1o0", "50"), row(0x203, "3", "100", "100"),
                     row(0x203, "3", "0", "100")});
    const QImage image = shot(preview);
    QCOMPARE(preview.path().gaps().size(), 1);
    // The cross where the machine stands when the bad row comes.
    QVERIFY(count(image, preview.toWidget(QPointF(100, 0)), 5, isRed) >= 6);
    // The rows after it: up to (100, 100), then left to (0, 100).
    QVERIFY(count(image, preview.toWidget(QPointF(100, 50)), 2, isBlue) > 0);
    QVERIFY(count(image, preview.toWidget(QPointF(50, 100)), 2, isBlue) > 0);
    // Nothing red where the bad row would have gone.
    QCOMPARE(count(image, preview.toWidget(QPointF(0, 50)), 4, isRed), 0);
}

void TstPathPreview::currentRowDrawnOnTopOfADenseCluster()
{
    // 6,000 short cuts within a small square, a rapid far out and one tiny cut there.
    QVector<ProgramRow> rows;
    for (int i = 0; i < 6000; ++i)
        rows.append(row(0x203, "3", num((i % 50) * 0.2), num((i / 50) % 2 ? 9 : 1)));
    rows.append(row(0x202, "3", "500", "400"));
    rows.append(row(0x203, "3", "500.01", "400"));
    PathPreview preview;
    preview.resize(320, 300);
    preview.setRows(rows);
    const int current = 3001;
    const ProgramPath::Segment &s = preview.path().segments().at(preview.path().segmentOfRow(current));
    const QPointF middle((s.start[0] + s.end[0]) / 2, (s.start[1] + s.end[1]) / 2);

    QImage image = shot(preview);
    QCOMPARE(count(image, preview.toWidget(middle), 1, isRed), 0);
    QVERIFY(count(image, preview.toWidget(QPointF(500, 400)), 1, isBlue) > 0);   // the lone cut

    preview.setCurrentRow(current);
    image = shot(preview);
    QVERIFY(count(image, preview.toWidget(middle), 1, isRed) > 0);
    // Zoomed into the cluster it is still the one drawn red.
    preview.zoomAt(preview.toWidget(middle), 20);
    image = shot(preview);
    QVERIFY(count(image, preview.toWidget(middle), 1, isRed) > 0);
    QCOMPARE(count(image, preview.toWidget(QPointF(s.start[0], 5)) + QPointF(60, 0), 3, isRed), 0);
}

void TstPathPreview::editDrawsWhatAFreshPreviewDraws_data()
{
    QTest::addColumn<int>("edit");   // 0 change, 1 insert, 2 remove
    QTest::addColumn<int>("at");
    QTest::newRow("a line end moved") << 0 << 400;
    QTest::newRow("a line end made unreadable") << 3 << 400;
    QTest::newRow("a move inserted") << 1 << 401;
    QTest::newRow("a move removed") << 2 << 401;
}

// After an edit only a part of the image is drawn again: it must match
// what a preview drawing the edited rows afresh shows.
void TstPathPreview::editDrawsWhatAFreshPreviewDraws()
{
    QFETCH(int, edit);
    QFETCH(int, at);
    QVector<ProgramRow> rows;
    rows.append(row(0x203, "3", "0", "0"));
    for (int i = 0; i < 1000; ++i)
        rows.append(row(0x203, "3", num(i % 2 ? 100 : 0), num(i * 0.1)));   // a zigzag filling a square
    RowVectorSource source(rows);
    PathPreview edited;
    edited.resize(300, 300);
    edited.setSource(&source);
    shot(edited);   // the image is drawn once before the edit

    switch (edit) {
    case 0:
        rows[at] = row(0x203, "3", "50", num(at * 0.1 + 20));
        edited.rowsChanged(at, at);
        break;
    case 1:
        rows.insert(at, row(0x203, "3", "20", "90"));
        edited.rowsInserted(at, 1);
        break;
    case 2:
        rows.remove(at);
        edited.rowsRemoved(at, 1);
        break;
    default:
        rows[at] = row(0x203, "3", "5O", "60");
        edited.rowsChanged(at, at);
        break;
    }
    const QImage after = shot(edited);
    PathPreview fresh;
    fresh.resize(300, 300);
    fresh.setSource(&source);
    const QImage expected = shot(fresh);
    QCOMPARE(after.size(), expected.size());
    int differ = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x)
            differ += after.pixel(x, y) != expected.pixel(x, y);
    }
    // Polylines cut at other places may differ by a few antialiased pixels;
    // a move left over from before the edit would be a whole line of them.
    QVERIFY2(differ < 25, qPrintable(QString::number(differ)));
}

void TstPathPreview::wheelZoomsDragPansClickSelects()
{
    PathPreview preview;
    preview.resize(300, 300);
    preview.setRows({row(0x203, "3", "100", "0"), row(0x203, "3", "100", "100")});
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QSignalSpy clicked(&preview, &PathPreview::rowClicked);

    // The wheel zooms about the pointer: the point under it stays.
    const QPointF pointer = preview.toWidget(QPointF(100, 50));
    QWheelEvent wheel(pointer, preview.mapToGlobal(pointer.toPoint()), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&preview, &wheel);
    QVERIFY(preview.zoom() > 1.3);
    QVERIFY((preview.toWidget(QPointF(100, 50)) - pointer).manhattanLength() < 0.5);

    // A drag pans and selects nothing.
    const QPointF before = preview.toWidget(QPointF(100, 0));
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(150, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(170, 160), preview.mapToGlobal(QPoint(170, 160)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&preview, &move);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(170, 160));
    QVERIFY((preview.toWidget(QPointF(100, 0)) - before - QPointF(20, 10)).manhattanLength() < 0.5);
    QCOMPARE(clicked.count(), 0);

    // A click on a move names its row; a double-click fits the path again.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, preview.toWidget(QPointF(100, 70)).toPoint());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 1);
    QTest::mouseDClick(&preview, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(preview.zoom(), 1.0);
}

void TstPathPreview::workedOutOffTheThreadAsHere_data()
{
    QTest::addColumn<bool>("afterBuild");   // edits start once the first path is in
    QTest::addColumn<QString>("edits");     // c change, i insert, r remove
    QTest::addColumn<QVector<int>>("at");
    QTest::newRow("no edit") << false << QString() << QVector<int>();
    QTest::newRow("during the build: a change") << false << QString("c") << QVector<int>{3000};
    QTest::newRow("during the build: an insert") << false << QString("i") << QVector<int>{120};
    QTest::newRow("during the build: a removal") << false << QString("r") << QVector<int>{2990};
    QTest::newRow("during the build: several") << false << QString("cirrci")
                                               << QVector<int>{3000, 120, 2990, 2000, 130, 3500};
    // An early insert renumbers too much for the window's thread; the
    // edits after it join it, before, after and over it.
    QTest::newRow("during an update: later edits") << true << QString("icrci")
                                                   << QVector<int>{4000, 6000, 7000, 6500, 8000};
    QTest::newRow("during an update: earlier edits") << true << QString("iccri")
                                                     << QVector<int>{4000, 3000, 20, 1000, 10};
    QTest::newRow("during an update: over it") << true << QString("irci")
                                               << QVector<int>{4000, 3990, 4001, 4002};
}

// A path worked out and drawn off the window's thread, with edits made
// while it is under way, ends as the path worked out here from the edited
// rows, and drawn alike.
void TstPathPreview::workedOutOffTheThreadAsHere()
{
    QFETCH(bool, afterBuild);
    QFETCH(QString, edits);
    QFETCH(QVector<int>, at);
    QVector<ProgramRow> rows = zigzag(10000);
    RowVectorSource source(rows);
    PathPreview preview;
    preview.resize(300, 300);
    preview.setBackgroundRows(100);
    preview.setBackgroundSegments(0);
    preview.setSource(&source);
    QVERIFY(preview.isWorking());
    shot(preview);   // painted while working: the old path, and the share done
    if (afterBuild)
        QTRY_VERIFY(!preview.isWorking());
    for (int e = 0; e < edits.size(); ++e) {
        switch (edits.at(e).toLatin1()) {
        case 'c':
            rows[at[e]] = row(0x201, "3", "-7", "3");
            preview.rowsChanged(at[e], at[e]);
            break;
        case 'i':
            rows.insert(at[e], 3, row(0x203, "3", "50", "50"));
            preview.rowsInserted(at[e], 3);
            break;
        default:
            rows.remove(at[e], 40);
            preview.rowsRemoved(at[e], 40);
            break;
        }
        QVERIFY(preview.isWorking());
    }
    QSignalSpy ready(&preview, &PathPreview::pathReady);
    QTRY_VERIFY(!preview.isWorking());
    QCOMPARE(ready.count(), 1);
    const QString wrong = difference(preview.path(), builtHere(rows));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    shot(preview);   // asks for the image
    QTRY_VERIFY(!preview.isDrawing());
    PathPreview here;
    here.resize(300, 300);
    here.setSource(&source);
    QVERIFY(!here.isWorking());
    const int differ = pixelsThatDiffer(shot(preview), shot(here));
    QVERIFY2(differ == 0, qPrintable(QString::number(differ)));
}

void TstPathPreview::longEditOfAWorkedOutPathGoesOffTheThread_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("offTheThread");
    // The positions of 10,000 rows move: too long for the window's thread.
    QTest::newRow("a relative move at the start") << 3 << true;
    // The machine is where it was a checkpoint later: short.
    QTest::newRow("a relative move before the lines") << 9995 << false;
    QTest::newRow("a line end") << 15001 << false;
}

void TstPathPreview::longEditOfAWorkedOutPathGoesOffTheThread()
{
    QFETCH(int, at);
    QFETCH(bool, offTheThread);
    // Relative moves, then lines to places of their own.
    QVector<ProgramRow> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append(i < 10000 ? row(0x201, "3", "1", "0.5") : row(0x203, "3", num(i % 2 ? 100 : 0), num(i % 97)));
    RowVectorSource source(rows);
    PathPreview preview;
    preview.resize(300, 300);
    preview.setBackgroundRows(1000);
    preview.setSource(&source);
    QTRY_VERIFY(!preview.isWorking());
    shot(preview);
    QTRY_VERIFY(!preview.isDrawing());

    rows[at] = rows.at(at).code == 0x201 ? row(0x201, "3", "2", "-1") : row(0x203, "3", "-20", "30");
    preview.rowsChanged(at, at);
    QCOMPARE(preview.isWorking(), offTheThread);
    QTRY_VERIFY(!preview.isWorking());
    const QString wrong = difference(preview.path(), builtHere(rows));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// A change followed in place whose redrawing would meet most of a large
// path has the whole image drawn off the window's thread: the old image
// stays until the new one, which shows the change, is in.
void TstPathPreview::wideChangeRedrawnOffTheThread()
{
    // A narrow zigzag up the left edge, and a line across to the right.
    QVector<ProgramRow> rows;
    for (int i = 0; i < 100000; ++i)
        rows.append(row(0x203, "3", i % 2 ? "1" : "0", num(i * 0.001)));
    rows.append(row(0x203, "3", "100", "100"));
    RowVectorSource source(rows);
    PathPreview preview;
    preview.resize(300, 300);
    preview.setBackgroundRows(100);
    preview.setBackgroundSegments(0);
    preview.setSource(&source);
    QTRY_VERIFY(!preview.isWorking());
    shot(preview);
    QTRY_VERIFY(!preview.isDrawing());
    const QImage before = shot(preview);

    rows[90001] = row(0x203, "3", "50", "1");   // down across the square and back
    preview.rowsChanged(90001, 90001);
    QVERIFY(!preview.isWorking());   // followed in place
    // The drawing (above the line of text) is the old one meanwhile.
    const QRect drawing(0, 0, 300, 240);
    QCOMPARE(pixelsThatDiffer(shot(preview).copy(drawing), before.copy(drawing)), 0);
    QVERIFY(preview.isDrawing());
    QTRY_VERIFY(!preview.isDrawing());

    PathPreview here;
    here.resize(300, 300);
    here.setBackgroundRows(1 << 30);
    here.setBackgroundSegments(1 << 30);
    here.setSource(&source);
    const QImage expected = shot(here);
    QVERIFY(pixelsThatDiffer(expected, before) > 0);
    const int differ = pixelsThatDiffer(shot(preview), expected);
    QVERIFY2(differ == 0, qPrintable(QString::number(differ)));
}

// The preview and its rows go while the path is worked out and drawn.
void TstPathPreview::deletedWhileWorking()
{
    auto *rows = new QVector<ProgramRow>(zigzag(300000));
    auto *source = new RowVectorSource(*rows);
    auto *preview = new PathPreview;
    preview->resize(300, 300);
    preview->setSource(source);
    QVERIFY(preview->isWorking());
    shot(*preview);
    QTRY_VERIFY(preview->workProgress() > 0);
    delete preview;
    delete source;
    delete rows;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The travelled line and the way back are drawn over the path, again at
// the right place after a zoom, and go with clearRun() and clearReentry().
void TstPathPreview::runLayersFollowTheViewAndClear()
{
    PathPreview preview;
    preview.resize(320, 300);
    preview.setRows(squareWithArc());
    for (int i = 0; i <= 20; ++i)
        preview.appendTravelled(QPointF(5 * i, 50));   // across the middle, where the path is not
    preview.setReentry({QPointF(50, 20), QPointF(50, 80)});
    QImage image = shot(preview);
    QVERIFY(count(image, preview.toWidget(QPointF(25, 50)), 2, isGreen) > 0);
    QVERIFY(count(image, preview.toWidget(QPointF(50, 30)), 3, isViolet) > 0);
    preview.appendTravelled(QPointF(100, 90));
    preview.zoomAt(preview.toWidget(QPointF(90, 55)), 1.5);
    QVERIFY(preview.rect().contains(preview.toWidget(QPointF(100, 70)).toPoint()));
    image = shot(preview);
    QVERIFY(count(image, preview.toWidget(QPointF(75, 50)), 2, isGreen) > 0);
    QVERIFY(count(image, preview.toWidget(QPointF(100, 70)), 2, isGreen) > 0);   // the point added last
    preview.clearRun();
    preview.clearReentry();
    image = shot(preview);
    QCOMPARE(count(image, preview.toWidget(QPointF(75, 50)), 3, isGreen), 0);
    QCOMPARE(count(image, preview.toWidget(QPointF(50, 30)), 3, isViolet), 0);
}

// A running program moves the current row, the tool and the travelled line
// ten times a second: each is painted again where it was and where it is.
void TstPathPreview::liveChangesRepaintWhereTheyShow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QVector<QPointF>>("covered");   // path points that must be repainted
    QTest::newRow("row from a line to the arc") << "row" << QVector<QPointF>{{100, 50}};
    QTest::newRow("tool moved") << "tool" << QVector<QPointF>{{10, 10}, {90, 10}};
    QTest::newRow("line travelled further") << "travel" << QVector<QPointF>{{30, 30}, {60, 60}};
}

void TstPathPreview::liveChangesRepaintWhereTheyShow()
{
    QFETCH(QString, change);
    QFETCH(QVector<QPointF>, covered);
    PathPreview preview;
    preview.resize(320, 300);
    preview.setRows(squareWithArc());
    preview.setCurrentRow(1);
    preview.setToolPosition(QPointF(10, 10));
    preview.appendTravelled(QPointF(0, 0));
    preview.appendTravelled(QPointF(30, 30));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QApplication::processEvents();
    PaintRegion paints;
    preview.installEventFilter(&paints);
    if (change == QLatin1String("row")) {
        // The arc's middle and ends as well.
        const ProgramPath::Segment &arc = preview.path().segments().at(preview.path().segmentOfRow(3));
        const double middle = arc.startAngle + arc.sweep / 2;
        covered << QPointF(arc.centreA + arc.radiusStart * std::cos(middle), arc.centreB + arc.radiusStart * std::sin(middle))
                << QPointF(arc.start[0], arc.start[1]) << QPointF(arc.end[0], arc.end[1]);
        preview.setCurrentRow(3);
    }
    else if (change == QLatin1String("tool"))
        preview.setToolPosition(QPointF(90, 10));
    else
        preview.appendTravelled(QPointF(60, 60));
    QTRY_VERIFY(!paints.region.isEmpty());
    for (const QPointF &p : covered)
        QVERIFY2(paints.region.contains(preview.toWidget(p).toPoint()),
                 qPrintable(QStringLiteral("(%1, %2) not repainted").arg(p.x()).arg(p.y())));
    QVERIFY2(paints.region.boundingRect() != preview.rect(), "only a part is painted again");
}

QTEST_MAIN(TstPathPreview)
#include "tst_pathpreview.moc"
