/*
 * Carries the server link settings into an entry form and back out. setSettings fills the widgets;
 * confirming builds a fresh ServerSettings from them, checks the two length-limited texts and only
 * then emits settingsConfirmed and closes. A refusal leaves the dialog open with the reason in its
 * message label.
 */
#include "serversettingsdialog.h"
#include "ui_serversettingsdialog.h"

ServerSettingsDialog::ServerSettingsDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::ServerSettingsDialog)
{
    ui->setupUi(this);
}

ServerSettingsDialog::~ServerSettingsDialog()
{
    delete ui;
}

void ServerSettingsDialog::setSettings(const ServerSettings &settings)
{
    ui->leServerAddress->setText(settings.serverAddress);
    ui->sbServerPort->setValue(settings.serverPort);
    ui->leServerUser->setText(settings.serverUser);
    ui->leServerPassword->setText(settings.serverPassword);
    ui->lbMessage->clear();
}

void ServerSettingsDialog::on_pbConfirm_clicked()
{
    ServerSettings settings;
    settings.serverAddress = ui->leServerAddress->text().trimmed();
    settings.serverPort = ui->sbServerPort->value();
    settings.serverUser = ui->leServerUser->text();
    settings.serverPassword = ui->leServerPassword->text();

    // The login record carries the texts as 8-bit (UTF-8) bytes.
    if (settings.serverUser.toLocal8Bit().size() > ServerSettings::FieldSize) {
        // The limit counts encoded bytes, not characters, so a text of fewer than 32 characters
        // can still be refused; exactly 32 bytes passes.
        ui->lbMessage->setText(tr("User too long: at most %1 bytes").arg(ServerSettings::FieldSize));
        return;
    }
    if (settings.serverPassword.toLocal8Bit().size() > ServerSettings::FieldSize) {
        ui->lbMessage->setText(tr("Password too long: at most %1 bytes").arg(ServerSettings::FieldSize));
        return;
    }
    ui->lbMessage->clear();
    emit settingsConfirmed(settings);
    accept();
}

void ServerSettingsDialog::on_pbCancel_clicked()
{
    reject();
}
