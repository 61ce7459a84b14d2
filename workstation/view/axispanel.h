#ifndef AXISPANEL_H
#define AXISPANEL_H

#include "devicepage.h"

class QAbstractButton;

namespace Ui {
class AxisPanel;
}

// The manual controls of one axis: target, speed, acceleration and
// deceleration with the absolute and relative moves, homing, the stops,
// and the jog and pause of the axis's live row, which use the same fields.
// The manual page holds one for each of X, Y and Z.
class AxisPanel : public DevicePage
{
    Q_OBJECT
public:
    explicit AxisPanel(QWidget *parent = nullptr);
    ~AxisPanel() override;

    // Which axis (0 X, 1 Y, 2 Z): the texts, names and commands follow it.
    // The controls are named after their axis ("leXTargetPos").
    void setAxis(int axis);
    int axis() const { return m_axis; }

    // A jog in `direction` (+1 or -1) with the target speed, acceleration
    // and deceleration; `button` names the command in a refusal. False
    // when nothing was sent.
    bool jog(float direction, QAbstractButton *button);
    // Sent by the session, or kept until the link is back.
    void stop();
    // Pauses the axis, or resumes it after a pause made here.
    void togglePause();

    void setLinkUp(bool up, bool transferRunning) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void move(int mode, QAbstractButton *button);
    void home();
    void setTexts();

    Ui::AxisPanel *ui;
    int m_axis = 0;
    bool m_paused = false; // paused by this panel
};

#endif
