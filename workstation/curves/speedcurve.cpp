#include "speedcurve.h"

#include <QEvent>
#include <QPen>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

// Straight lines with flat caps and no antialiasing: round caps and joins
// cost several times as much to paint and show nothing more of samples
// 100 ms apart.
QPen curvePen(const QColor &color)
{
    QPen pen(color);
    pen.setWidth(3);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

QString csvNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

SpeedCurve::SpeedCurve()
{
    const QColor colors[] = {Qt::blue, Qt::red, Qt::green};
    const char *names[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        m_series[i].setName(QString::fromLatin1(names[i]));
        m_series[i].setPen(curvePen(colors[i]));
    }
}

SpeedCurve::~SpeedCurve()
{
    // The plot draws this object's series: it goes first (unless a parent
    // widget took and deleted it already).
    delete m_view.data();
}

SpeedCurve::NiceRange SpeedCurve::niceRange(double lo, double hi, int maxTicks)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {-1, 1, 0.5};
    if (lo > hi)
        std::swap(lo, hi);
    double span = hi - lo;
    if (span < 1e-9) {
        // A flat line: a band around it, so that it shows mid-chart.
        span = qMax(1.0, std::abs(hi) * 0.1);
        lo -= span / 2;
        hi += span / 2;
    }
    // A little room above and below the data.
    lo -= span * 0.05;
    hi += span * 0.05;
    span = hi - lo;

    const int intervals = qMax(2, maxTicks);
    const double rough = span / intervals;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    }
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

void SpeedCurve::buildChart(const QString &title, Kind kind)
{
    if (m_built)
        return;
    m_built = true;
    m_kind = kind;
    CurvePlot *plot = chartView();
    plot->setTitle(title);
    plot->setRedrawInterval(kRedrawMs);
    plot->setAxes(&m_axisX, &m_axisY);
    for (int i = 0; i < 3; ++i)
        plot->addSeries(&m_series[i], m_kind == Kind::Speed);
    // The legend names the axes; the position chart draws one path only.
    if (m_kind == Kind::Position) {
        m_x = niceRange(-10, 10);
        m_series[0].setName(QStringLiteral("X-Y"));
        m_series[1].setVisibleInLegend(false);
        m_series[2].setVisibleInLegend(false);
    }
    plot->installEventFilter(this);
    showAxes();
}

void SpeedCurve::setTexts(const QString &title, const QString &horizontal, const QString &vertical)
{
    if (!m_built || !m_view)
        return;
    m_view->setTitle(title);
    m_axisX.setTitleText(horizontal);
    m_axisY.setTitleText(vertical);
    m_view->textsChanged();
}

CurvePlot *SpeedCurve::chartView()
{
    if (!m_view)
        m_view = new CurvePlot;
    return m_view;
}

const PlotSeries *SpeedCurve::series(int index) const
{
    return index >= 0 && index < 3 ? &m_series[index] : nullptr;
}

QVector<QPointF> SpeedCurve::samples(int index) const
{
    return index >= 0 && index < 3 ? m_samples[index].pointsVector() : QVector<QPointF>();
}

void SpeedCurve::setPaused(bool paused)
{
    m_paused = paused;
}

void SpeedCurve::addSpeedPoint(int series, double t, float v)
{
    if (!m_built || m_paused)
        return; // no chart yet, or the operator is reading it
    m_newestTime = t;
    if (series >= 0 && series < 3)
        append(series, QPointF(t, v), -1, t - kTimeWindow);
    if (onScreen()) {
        // The axes follow when the plot paints (see eventFilter): three
        // axes' samples of one record cost one look at the ranges.
        m_rangesStale = true;
        m_view->requestRepaint();
    }
}

void SpeedCurve::addPosPoint(float x, float y)
{
    if (!m_built || m_paused)
        return;
    append(0, QPointF(x, y), kPosTrail, 0);
    if (onScreen()) {
        m_rangesStale = true;
        m_view->requestRepaint();
    }
}

// The ranges of what the buffers hold: the speed chart's time axis is the
// window ending at the newest sample; the value axes follow the data.
void SpeedCurve::updateRanges()
{
    double xLo = qInf(), xHi = -qInf(), yLo = qInf(), yHi = -qInf();
    for (const PlotSeries &buffer : m_samples) {
        for (int i = 0; i < buffer.count(); ++i) {
            const QPointF p = buffer.at(i);
            xLo = qMin(xLo, p.x());
            xHi = qMax(xHi, p.x());
            yLo = qMin(yLo, p.y());
            yHi = qMax(yHi, p.y());
        }
    }
    if (yLo > yHi)
        return; // nothing yet
    if (m_kind == Kind::Speed) {
        const NiceRange ticks = niceRange(0, kTimeWindow, 5);
        m_x = {m_newestTime - kTimeWindow, m_newestTime, ticks.step};
    } else {
        m_x = niceRange(xLo, xHi);
    }
    m_y = niceRange(yLo, yHi);
}

// Appends to a buffer and drops what fell out: the points left of minX when
// keep is negative, otherwise all but the newest keep points. A series on
// screen follows point by point; one off screen is brought up to date when
// it is shown.
void SpeedCurve::append(int index, QPointF point, int keep, qreal minX)
{
    PlotSeries &buffer = m_samples[index];
    buffer.append(point);
    int dropped = 0;
    if (keep < 0) {
        while (dropped < buffer.count() && buffer.at(dropped).x() < minX)
            ++dropped;
    } else {
        dropped = qMax(0, buffer.count() - keep);
    }
    buffer.removeFirst(dropped);

    if (!onScreen() || m_stale[index]) {
        m_stale[index] = true;
        return;
    }
    m_series[index].append(point);
    m_series[index].removeFirst(m_series[index].count() - buffer.count());
}

bool SpeedCurve::onScreen() const
{
    return m_view && m_view->isVisible();
}

void SpeedCurve::showAxes()
{
    m_axisX.setRange(m_x.min, m_x.max, m_x.step);
    m_axisY.setRange(m_y.min, m_y.max, m_y.step);
}

void SpeedCurve::showSamples()
{
    if (!m_built)
        return;
    m_rangesStale = false;
    updateRanges();
    showAxes();
    for (int i = 0; i < 3; ++i) {
        if (m_stale[i]) {
            m_series[i].replace(m_samples[i].pointsVector());
            m_stale[i] = false;
        }
    }
}

bool SpeedCurve::exportCsv(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    if (m_kind == Kind::Position) {
        out << "X,Y\r\n";
        for (const QPointF &p : m_samples[0].pointsVector())
            out << csvNumber(p.x()) << ',' << csvNumber(p.y()) << "\r\n";
    } else {
        // One row per moment; an axis without a sample at that moment
        // leaves its column empty.
        out << "time_s,X,Y,Z\r\n";
        int at[3] = {0, 0, 0};
        for (;;) {
            double t = qInf();
            for (int i = 0; i < 3; ++i) {
                if (at[i] < m_samples[i].count())
                    t = qMin(t, m_samples[i].at(at[i]).x());
            }
            if (qIsInf(t))
                break;
            out << csvNumber(t);
            for (int i = 0; i < 3; ++i) {
                out << ',';
                if (at[i] < m_samples[i].count() && m_samples[i].at(at[i]).x() == t)
                    out << csvNumber(m_samples[i].at(at[i]++).y());
            }
            out << "\r\n";
        }
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool SpeedCurve::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show) {
            showSamples();
        } else if (event->type() == QEvent::Paint && m_rangesStale) {
            m_rangesStale = false;
            updateRanges();
            showAxes();
        }
    }
    return QObject::eventFilter(watched, event);
}
