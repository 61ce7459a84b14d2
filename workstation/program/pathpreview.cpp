#include "pathpreview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kMargin = 12;
constexpr double kPi = 3.14159265358979323846;

void addSegment(QPainterPath &path, const ProgramPath::Segment &s)
{
    const QPointF start(s.start[0], s.start[1]);
    if (path.currentPosition() != start || path.elementCount() == 0)
        path.moveTo(start);
    if (s.isCircularInXY()) {
        const QRectF box(s.centreA - s.radiusStart, s.centreB - s.radiusStart, 2 * s.radiusStart, 2 * s.radiusStart);
        // QPainterPath measures its angles with y pointing down, the plane
        // with y pointing up: the angles change sign.
        path.arcTo(box, -s.startAngle * 180 / kPi, -s.sweep * 180 / kPi);
        return;
    }
    const QVector<QPointF> points = ProgramPath::xyPolyline(s);
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
}

} // namespace

PathPreview::PathPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pathPreview"));
    setMinimumSize(160, 160);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void PathPreview::setRows(const QVector<ProgramRow> &rows)
{
    m_path.build(rows);
    m_cuts = QPainterPath();
    m_rapids = QPainterPath();
    for (const ProgramPath::Segment &s : m_path.segments())
        addSegment(s.isCut() ? m_cuts : m_rapids, s);
    update();
}

void PathPreview::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    m_currentRow = row;
    update();
}

QString PathPreview::durationText(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
    if (seconds < 3600) {
        const int minutes = int(seconds / 60);
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds - 60 * minutes, 4, 'f', 1, QLatin1Char('0'));
    }
    const int hours = int(seconds / 3600);
    const int minutes = int((seconds - 3600 * hours) / 60);
    return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

QRectF PathPreview::drawingArea() const
{
    const int textHeight = fontMetrics().height() + 4;
    return QRectF(kMargin, kMargin, std::max(1, width() - 2 * kMargin),
                  std::max(1, height() - 2 * kMargin - textHeight));
}

QTransform PathPreview::worldToWidget() const
{
    const QRectF area = drawingArea();
    QRectF world = m_path.xyBounds();
    // A path along one axis, or none, still gets a scale.
    const double span = std::max(world.width(), world.height());
    const double minimum = span > 0 ? span * 0.05 : 1.0;
    if (world.width() < minimum)
        world.adjust(-minimum / 2, 0, minimum / 2, 0);
    if (world.height() < minimum)
        world.adjust(0, -minimum / 2, 0, minimum / 2);
    const double scale = std::min(area.width() / world.width(), area.height() / world.height());
    // Y points up; the drawing is centred in the area.
    QTransform t;
    t.translate(area.center().x(), area.center().y());
    t.scale(scale, -scale);
    t.translate(-world.center().x(), -world.center().y());
    return t;
}

void PathPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_path.segments().size() < 5000);
    const QTransform t = worldToWidget();

    QPen rapid(QColor(230, 130, 0), 1, Qt::DashLine);
    rapid.setCosmetic(true);
    painter.setPen(rapid);
    painter.drawPath(t.map(m_rapids));
    QPen cut(QColor(0, 70, 200), 1.5);
    cut.setCosmetic(true);
    painter.setPen(cut);
    painter.drawPath(t.map(m_cuts));

    const int current = m_path.segmentOfRow(m_currentRow);
    if (current >= 0) {
        QPainterPath highlight;
        addSegment(highlight, m_path.segments().at(current));
        QPen pen(QColor(220, 0, 0), 3);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(t.map(highlight));
    }

    const ProgramPath::Point start = m_path.startPoint();
    painter.setPen(QPen(QColor(0, 150, 0), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(t.map(QPointF(start[0], start[1])), 5, 5);

    painter.setPen(palette().color(QPalette::Text));
    const QString text = QCoreApplication::translate("QObject", "Run time about %1 (%2 moves)")
                             .arg(durationText(m_path.totalSeconds()))
                             .arg(m_path.segments().size());
    painter.drawText(QRectF(kMargin, height() - kMargin - fontMetrics().height(), width() - 2 * kMargin,
                            fontMetrics().height() + 2),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PathPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    bool invertible = false;
    const QTransform back = worldToWidget().inverted(&invertible);
    if (!invertible)
        return;
    const QPointF xy = back.map(QPointF(event->pos()));
    const double tolerance = 5.0 / std::max(1e-9, std::abs(worldToWidget().m11()));
    const int row = m_path.rowNear(xy, tolerance);
    if (row >= 0)
        emit rowClicked(row);
}
