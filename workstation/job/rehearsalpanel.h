#ifndef REHEARSALPANEL_H
#define REHEARSALPANEL_H

#include "rehearsal.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QVector>

#include <array>
#include <cstdint>

class PathPreview;
class ProgramPage;
class QAbstractButton;
class QProgressBar;
class QSpinBox;
class QWidget;

// "Rehearse" on the program page: the current tab's compiled rows run on the
// simulated controller inside the workstation (Rehearsal, its own thread) at
// the speed factor chosen, from the preview's start point, within the soft
// limits last read from the controller (none until they were read). The path
// run through is drawn over the preview as it grows; the findings go to the
// Print dock. Nothing is sent to a machine.
class RehearsalPanel : public QObject
{
    Q_OBJECT
public:
    explicit RehearsalPanel(ProgramPage *page, QObject *parent = nullptr);
    ~RehearsalPanel() override;

    // The controls, to be placed by the owner: Rehearse, the speed factor,
    // the progress and Cancel, in one row.
    QWidget *controls() const { return m_controls; }
    QAbstractButton *rehearseButton() const { return m_rehearse; }
    QSpinBox *speedBox() const { return m_speed; }

    // The controller's soft limits as its parameters hold them.
    void setSoftLimits(const int32_t max[3], const int32_t min[3]);
    void clearSoftLimits();

    // False (with a message) when the current tab has nothing compiled to run.
    bool rehearse();
    void cancel();
    bool isRunning() const { return m_rehearsal.isRunning(); }
    const RehearsalReport &lastReport() const { return m_rehearsal.lastReport(); }

signals:
    void debugMessage(QString text, QColor color);
    void finished();

private:
    void retranslate();
    void showProgress(double simulatedSeconds, double modelSeconds, int row);
    void grow(const QVector<JobPath::Point> &points);
    void report(const RehearsalReport &report);
    void setRunning(bool running);

    ProgramPage *m_page;
    Rehearsal m_rehearsal;
    QPointer<QWidget> m_controls;
    QAbstractButton *m_rehearse;
    QAbstractButton *m_cancel;
    QSpinBox *m_speed;
    QProgressBar *m_progress;
    QPointer<PathPreview> m_preview;
    QVector<QPointF> m_path;
    QString m_program;
    bool m_hasLimits = false;
    std::array<int32_t, 3> m_max{};
    std::array<int32_t, 3> m_min{};
};

#endif
