#ifndef PARAMETERPAGE_H
#define PARAMETERPAGE_H

#include "devicepage.h"
#include "trx7150dll.h"

namespace Ui {
class ParameterPage;
}

// The "Para" page: reads the controller's parameters into its fields and
// writes them back. Fields not edited since the last read go back byte for
// byte; nothing is written while an edited field cannot be read.
class ParameterPage : public DevicePage
{
    Q_OBJECT
public:
    explicit ParameterPage(QWidget *parent = nullptr);
    ~ParameterPage() override;

    void setLinkUp(bool up, bool transferRunning) override;

signals:
    // The controller's parameters as just read.
    void parametersShown(const device_para &para);

protected:
    void sessionChanged(ControllerSession *session) override;
    void changeEvent(QEvent *event) override;

private:
    void readParameters();
    void writeParameters();
    void showParameters(int code, const device_para &para);
    void commandFinished(ControllerSession::Command command, int code);

    Ui::ParameterPage *ui;
    // The parameters as last read from (or written to) the controller.
    device_para m_para{};
    device_para m_paraSent{};
    bool m_hasPara = false;
    // Reads made for others (the machine profile's soft limits) are not shown.
    bool m_readAsked = false;
};

#endif
