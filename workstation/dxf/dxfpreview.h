#ifndef DXFPREVIEW_H
#define DXFPREVIEW_H

#include "dxfpreviewgeometry.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <atomic>
#include <memory>

// Shows a DxfPreviewGeometry: the drawing in light grey, the program's cuts
// in blue, its travel moves dashed in orange, drilled points as crosses and
// the start of the first cut as a green ring. The wheel zooms about the
// cursor, dragging pans, a double click fits the picture to the window.
//
// The picture is drawn into an image on a worker thread, so that drawings of
// a million objects do not hold up the window; until the fresh image is
// ready, the last one is shown moved and scaled to the new view.
class DxfPreview : public QWidget
{
    Q_OBJECT
public:
    explicit DxfPreview(QWidget *parent = nullptr);
    ~DxfPreview() override;

    // Shows a new picture (null: none), fitted to the window.
    void setPicture(std::shared_ptr<const DxfPreviewGeometry> picture);
    std::shared_ptr<const DxfPreviewGeometry> picture() const { return m_picture; }

    void fitToWindow();
    // The machine's soft limits in X and Y, drawn as a dashed frame over
    // the picture; a null rectangle for none.
    void setSoftLimits(const QRectF &limits);
    QRectF softLimits() const { return m_softLimits; }
    // Zooms by factor, keeping the drawing point under `pixel` in place.
    void zoomBy(double factor, const QPointF &pixel);
    void panBy(const QPointF &pixels);

    // Drawing units to window pixels (Y up in the drawing, down on screen).
    QPointF toPixel(const QPointF &drawing) const;
    QPointF toDrawing(const QPointF &pixel) const;
    double pixelsPerUnit() const { return m_view.scale; }

    // True while the image for the present view is still being drawn.
    bool isRendering() const { return m_renderedGeneration != m_generation; }

signals:
    // The image for the present view is on screen.
    void rendered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct View
    {
        double scale = 1;
        QPointF offset;  // pixel of the drawing's origin
        QSize size;
    };
    static QImage render(const DxfPreviewGeometry &picture, const View &view,
                         const std::atomic<bool> &abort);
    void viewChanged();

    std::shared_ptr<const DxfPreviewGeometry> m_picture;
    View m_view;
    bool m_fitted = false;
    QImage m_image;
    View m_imageView;
    quint64 m_generation = 0;
    quint64 m_renderedGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_abort;
    // Shared with the render tasks: they hand their image over only while
    // owner is set, under the lock; the destructor clears it.
    struct Link;
    std::shared_ptr<Link> m_link;
    bool m_dragging = false;
    QRectF m_softLimits;
    QPointF m_lastMouse;
};

#endif
