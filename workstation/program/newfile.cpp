/*
 * Checks a typed program name and emits it through fileName once two tests accept it. A refused
 * name leaves the dialog open with the reason shown.
 */
#include "newfile.h"

#include "programmodel.h"
#include "programpage.h"
#include "ui_newfile.h"

#include <QEvent>
#include <QLineEdit>

NewFile::NewFile(QWidget *parent) : QDialog(parent), ui(new Ui::NewFile)
{
    ui->setupUi(this);
    setWindowTitle(QCoreApplication::translate("QObject", "New File"));
    ui->lbHint->hide();
    // textEdited reports typing only, not text set by code, so the hint disappears as soon as the
    // user corrects the name.
    QObject::connect(ui->leFileName, &QLineEdit::textEdited, ui->lbHint, &QWidget::hide);
}

NewFile::~NewFile()
{
    delete ui;
}

void NewFile::on_pbConfirm_clicked()
{
    const QString name = ui->leFileName->text();
    QString problem = ProgramModel::nameProblem(name);
    // Asked only when the first test passed, so one reason is shown at a time.
    if (problem.isEmpty())
        problem = ProgramPage::controllerNameProblem(name);
    if (!problem.isEmpty()) {
        ui->lbHint->setText(problem);
        ui->lbHint->show();
        return;
    }
    ui->lbHint->hide();
    emit fileName(name);
    close();
}

void NewFile::on_pbCancel_clicked()
{
    ui->lbHint->hide();
    close();
}

void NewFile::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        setWindowTitle(QCoreApplication::translate("QObject", "New File"));
    }
}
