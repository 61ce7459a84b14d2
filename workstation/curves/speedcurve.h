#ifndef SPEEDCURVE_H
#define SPEEDCURVE_H

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector>

#include "curveplot.h"
#include "plotaxis.h"
#include "plotseries.h"

// One chart of three series (X blue, Y red, Z green) on two value axes, fed
// with samples and drawn by a CurvePlot. This object owns the series and
// the axes, and the plot until a layout takes it.
//
// A speed chart plots the three axes' speeds over the last kTimeWindow
// seconds; a position chart plots the X-Y path of the last kPosTrail
// samples. The axes follow the data with a small margin and put their ticks
// on round steps (1, 2 or 5 times a power of ten).
//
// Samples are kept in bounded buffers; the series drawn follow them while
// the plot is on screen and catch up when it is shown again, so that a
// chart nobody looks at costs nothing but the buffering. The plot on screen
// is painted at most every kRedrawMs however fast samples come, and its axes
// are fitted to the samples when it paints, not at every sample.
class SpeedCurve : public QObject
{
public:
    enum class Kind { Speed, Position };

    // Width of the speed chart's time window, in seconds; older samples are
    // dropped so that memory stays bounded however long the view runs.
    static constexpr double kTimeWindow = 20.0;
    // Number of position samples the position trail keeps (the same 20 s as
    // the speed window at one sample per 100 ms refresh).
    static constexpr int kPosTrail = 200;
    // The plot on screen is painted at most this often.
    static constexpr int kRedrawMs = 200;

    SpeedCurve();
    ~SpeedCurve() override;

    void buildChart(const QString &title, Kind kind = Kind::Speed);
    CurvePlot *chartView();
    Kind kind() const { return m_kind; }
    // The chart's title and the axis titles, again after a language change.
    void setTexts(const QString &title, const QString &horizontal, const QString &vertical);

    // Appends (t, v) to series 0 (X), 1 (Y) or 2 (Z); t in seconds. The
    // horizontal axis shows [t - kTimeWindow, t] and samples left of it are
    // dropped. Ignored while paused. The chart shows it within kRedrawMs.
    void addSpeedPoint(int series, double t, float v);
    // Appends (x, y) to the X series, keeping the latest kPosTrail samples.
    // Ignored while paused.
    void addPosPoint(float x, float y);

    // A paused chart keeps what it shows and takes no new samples.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }

    // Writes what the chart holds as CSV (comma separated, "." decimal
    // point, CR LF): "time_s,X,Y,Z" rows for a speed chart, "X,Y" rows for a
    // position chart. False with a reason in *error when the file cannot be
    // written; nothing half-written is left behind.
    bool exportCsv(const QString &path, QString *error = nullptr) const;

    // What the plot draws of series 0..2 (null for another index).
    const PlotSeries *series(int index) const;
    // The buffered samples of series 0..2, whether shown yet or not.
    QVector<QPointF> samples(int index) const;
    const PlotAxis *axisX() const { return &m_axisX; }
    const PlotAxis *axisY() const { return &m_axisY; }

    // A range [lo, hi] widened by a small margin and rounded out to a round
    // tick step (1, 2 or 5 times a power of ten) giving at most maxTicks
    // intervals. Pure; used for both axes.
    struct NiceRange {
        double min;
        double max;
        double step;
    };
    static NiceRange niceRange(double lo, double hi, int maxTicks = 8);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void append(int index, QPointF point, int keep, qreal minX);
    bool onScreen() const;
    void updateRanges();
    void showAxes();
    void showSamples();

    QPointer<CurvePlot> m_view;
    PlotSeries m_series[3];
    PlotSeries m_samples[3];
    PlotAxis m_axisX;
    PlotAxis m_axisY;
    bool m_built = false;
    Kind m_kind = Kind::Speed;
    bool m_paused = false;

    bool m_stale[3] = {false, false, false};
    // Samples came since the axes were last fitted to them.
    bool m_rangesStale = false;
    NiceRange m_x{-kTimeWindow, 0, 5};
    NiceRange m_y{-10, 10, 5};
    double m_newestTime = 0;
};

#endif
