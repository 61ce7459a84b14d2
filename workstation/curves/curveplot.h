#ifndef CURVEPLOT_H
#define CURVEPLOT_H

#include <QHash>
#include <QPixmap>
#include <QPolygonF>
#include <QStaticText>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QWidget>

class PlotAxis;
class PlotSeries;

// A light line plot: a title, a legend row, a frame with ticks, tick labels
// and axis titles on two value axes, and the lines of a few series. It draws
// what its owner keeps in PlotSeries and PlotAxis objects; it owns none of
// them. Tick labels are formatted once per change of an axis. A time series
// (x increasing) is drawn only over the visible window, reduced to its
// first, lowest, highest and last point in each pixel column, so that a
// paint costs the same whatever the sample rate. Paints asked for through
// requestRepaint() come at most every redrawInterval() ms, and none while
// the plot is hidden.
class CurvePlot : public QWidget
{
    Q_OBJECT
public:
    explicit CurvePlot(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // The series drawn, in that order, and the two axes (none drawn until
    // both are set). A time series is drawn reduced to the pixel columns.
    void setAxes(const PlotAxis *horizontal, const PlotAxis *vertical);
    void addSeries(const PlotSeries *series, bool timeSeries);
    // Names of the series the legend shows.
    QStringList legendNames() const;

    int redrawInterval() const { return m_redraw.interval(); }
    void setRedrawInterval(int ms) { m_redraw.setInterval(ms); }
    // Repaints now, or when redrawInterval() has passed since the last one.
    void requestRepaint();
    // The points the plot draws of series index inside area, in widget
    // coordinates.
    QPolygonF pointsToDraw(int index, const QRectF &area) const;
    // The axis titles or the title changed size: lays the plot out again.
    void textsChanged();

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Ticks {
        int revision = -1;
        QVector<double> values;
        QStringList labels;
        int widest = 0;
    };
    void paintBackground(const QRect &frame, bool plot, int legendTop);
    void updateTicks(const PlotAxis &axis, Ticks &ticks) const;
    QPolygonF curve(const PlotSeries &series, bool timeSeries, const QRectF &area) const;
    // A text laid out once and drawn many times; the width in *width.
    const QStaticText &staticText(const QString &text, const QFont &font, int *width = nullptr);
    // Draws text centred in, or right-aligned to, a box one line high.
    void drawText(QPainter &painter, const QRect &box, Qt::Alignment align, const QString &text, const QFont &font);

    QString m_title;
    const PlotAxis *m_axisX = nullptr;
    const PlotAxis *m_axisY = nullptr;
    QVector<const PlotSeries *> m_series;
    QVector<bool> m_timeSeries;
    Ticks m_ticksX;
    Ticks m_ticksY;
    QFont m_titleFont;
    QHash<QString, QStaticText> m_texts;
    // What stays from paint to paint (background, title, legend, axis
    // titles, the vertical axis and the frame), drawn again only when one
    // of them, the size or the vertical range changes.
    QPixmap m_background;
    int m_backgroundTexts = -1;
    int m_backgroundTicksY = -1;
    QRect m_backgroundFrame;
    int m_textsRevision = 0;
    QHash<QString, QStaticText> m_titleTexts;
    QTimer m_redraw;
    bool m_pending = false;
};

#endif
