#ifndef MACHINEPAGE_H
#define MACHINEPAGE_H

#include "devicepage.h"
#include "machineprofile.h"

namespace Ui {
class MachinePage;
}

// The "Machine" page: the controller's machine profile, shown and edited in
// one place. Which way is up on Z, the travel height and the work height
// are the operator's (kept with the controller's address); the soft limits
// are the controller's own, read when it connects and after every
// parameter write, and shown here. Save takes the fields only when every
// one of them can be read and they make a usable profile.
class MachinePage : public DevicePage
{
    Q_OBJECT
public:
    explicit MachinePage(QWidget *parent = nullptr);
    ~MachinePage() override;

    // Shows profile in the fields (what was typed and not saved is replaced).
    void showProfile(const MachineProfile &profile);
    const MachineProfile &profile() const { return m_profile; }
    void setLinkUp(bool up, bool transferRunning) override;

signals:
    // The operator saved a profile that passed the checks.
    void profileSaved(const MachineProfile &profile);
    // The operator asked for the soft limits to be read again.
    void softLimitsAsked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void save();
    void showSoftLimits();

    Ui::MachinePage *ui;
    MachineProfile m_profile;
};

#endif
