#ifndef ABOUTPAGE_H
#define ABOUTPAGE_H

#include "devicepage.h"
#include "trx7150dll.h"

namespace Ui {
class AboutPage;
}

// The "About" page: the versions of this program, the firmware and the
// library and the serial number as the controller reports them, and the
// firmware update.
class AboutPage : public DevicePage
{
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);
    ~AboutPage() override;

    // Asks the controller for its versions; they arrive through the session.
    void readVersions();
    void firmwareUpdateFinished(int code, bool cancelled);
    void setLinkUp(bool up, bool transferRunning) override;

signals:
    // A firmware image of `bytes` went to the session for sending.
    void firmwareUpdateStarted(qint64 bytes);

protected:
    void sessionChanged(ControllerSession *session) override;
    void changeEvent(QEvent *event) override;

private:
    void showVersion(int code, const version_info &info);
    void updateFirmware();

    Ui::AboutPage *ui;
};

#endif
