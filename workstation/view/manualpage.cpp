/*
 * Passes everything it receives on to three axis panels: the link state, the device id and the
 * session go down to each panel, and the panels' messages and kept stops come back up as this
 * page's own signals.
 */
#include "manualpage.h"
#include "ui_manualpage.h"

#include <QEvent>

#include "axispanel.h"

ManualPage::ManualPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::ManualPage)
{
    ui->setupUi(this);
    for (int a = 0; a < 3; ++a) {
        AxisPanel *panel = axis(a);
        panel->setAxis(a);
        QObject::connect(panel, &DevicePage::debugMessage, this, &DevicePage::debugMessage);
        QObject::connect(panel, &DevicePage::stopKept, this, &DevicePage::stopKept);
    }
}

ManualPage::~ManualPage()
{
    delete ui;
}

// An index other than 0 or 1 yields the Z panel, so callers must keep to 0 to 2.
AxisPanel *ManualPage::axis(int axis) const
{
    switch (axis) {
    case 0:
        return ui->axisPanelX;
    case 1:
        return ui->axisPanelY;
    default:
        return ui->axisPanelZ;
    }
}

void ManualPage::setLinkUp(bool up, bool transferRunning)
{
    for (int a = 0; a < 3; ++a)
        axis(a)->setLinkUp(up, transferRunning);
}

// A null session is handed on as well, so that the panels do not keep the previous one.
void ManualPage::sessionChanged(ControllerSession *session)
{
    for (int a = 0; a < 3; ++a)
        axis(a)->setDevice(deviceId(), session);
}

void ManualPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
