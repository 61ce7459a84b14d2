#ifndef NEWFILE_H
#define NEWFILE_H

#include <QDialog>

namespace Ui {
class NewFile;
}

// Asks for the name of a new program. Names that cannot name a file are
// refused with a hint in the dialog; the dialog keeps its text between uses.
class NewFile : public QDialog
{
    Q_OBJECT
public:
    explicit NewFile(QWidget *parent = nullptr);
    ~NewFile() override;

signals:
    void fileName(QString name);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_pbConfirm_clicked();
    void on_pbCancel_clicked();

private:
    Ui::NewFile *ui;
};

#endif
