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
