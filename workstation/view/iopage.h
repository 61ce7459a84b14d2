#ifndef IOPAGE_H
#define IOPAGE_H

#include "devicepage.h"
#include "trx7150dll.h"

namespace Ui {
class IoPage;
}

// The "IO&EXIO" page: the four outputs the operator switches, and the
// inputs and limit switches as the controller's record shows them.
class IoPage : public DevicePage
{
    Q_OBJECT
public:
    explicit IoPage(QWidget *parent = nullptr);
    ~IoPage() override;

    void showRecord(const machine_status &info);
    void setLinkUp(bool up, bool transferRunning) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void setOutput(int output, QAbstractButton *box);

    Ui::IoPage *ui;
};

#endif
