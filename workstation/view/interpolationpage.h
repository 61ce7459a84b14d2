#ifndef INTERPOLATIONPAGE_H
#define INTERPOLATIONPAGE_H

#include "devicepage.h"

class QAbstractButton;

namespace Ui {
class InterpolationPage;
}

// The "Interply" page: the two-axis line, the three-axis line and the arc,
// each with its Start, Pause/Resume and Stop. A group's Stop, Pause and
// Resume act on every axis the group may have set moving.
class InterpolationPage : public DevicePage
{
    Q_OBJECT
public:
    enum Group { TwoAxisLine = 0, ThreeAxisLine = 1, Arc = 2 };

    explicit InterpolationPage(QWidget *parent = nullptr);
    ~InterpolationPage() override;

    // The axes (bit 0 X, 1 Y, 2 Z) that `group`'s Stop and Pause act on:
    // those of its last start and those ticked now.
    int groupAxes(int group) const;
    void setLinkUp(bool up, bool transferRunning) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void startLine2();
    void startLine3();
    void startArc();
    void stopGroup(int group);
    void togglePause(int group);
    void labelTargets();
    void showPauseTexts();
    void setAccessibleNames();

    Ui::InterpolationPage *ui;
    bool m_paused[3] = {false, false, false};
    int m_started[3] = {0, 0, 0}; // axes of each group's last start
};

#endif
