#ifndef MANUALPAGE_H
#define MANUALPAGE_H

#include "devicepage.h"

class AxisPanel;

namespace Ui {
class ManualPage;
}

// The "Single-JOG" page: one AxisPanel for each of X, Y and Z, side by side.
class ManualPage : public DevicePage
{
    Q_OBJECT
public:
    explicit ManualPage(QWidget *parent = nullptr);
    ~ManualPage() override;

    AxisPanel *axis(int axis) const;
    void setLinkUp(bool up, bool transferRunning) override;

protected:
    void sessionChanged(ControllerSession *session) override;
    void changeEvent(QEvent *event) override;

private:
    Ui::ManualPage *ui;
};

#endif
