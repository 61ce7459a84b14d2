#ifndef SERVERSETTINGSDIALOG_H
#define SERVERSETTINGSDIALOG_H

#include <QDialog>

#include "serversettings.h"

namespace Ui {
class ServerSettingsDialog;
}

// Entry of the server link's address, port, user and password. A user or
// password that does not fit the login record's 32-byte field is refused.
class ServerSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServerSettingsDialog(QWidget *parent = nullptr);
    ~ServerSettingsDialog() override;

    void setSettings(const ServerSettings &settings);

signals:
    void settingsConfirmed(ServerSettings settings);

private slots:
    void on_pbConfirm_clicked();
    void on_pbCancel_clicked();

private:
    Ui::ServerSettingsDialog *ui;
};

#endif
