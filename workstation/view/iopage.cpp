/*
 * Turns the input and limit bits of a controller record into read-only check boxes, and the
 * operator's clicks on the output boxes into session commands. Records come in through showRecord,
 * which leaves the output boxes alone; clicks go out through setOutput, which needs a session.
 */
#include "iopage.h"
#include "ui_iopage.h"

#include <QEvent>

IoPage::IoPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::IoPage)
{
    ui->setupUi(this);
    QCheckBox *const inputs[] = {ui->cbIn0, ui->cbIn1, ui->cbIn2, ui->cbIn3};
    QCheckBox *const outputs[] = {ui->cbOut0, ui->cbOut1, ui->cbOut2, ui->cbOut3};
    for (int i = 0; i < 4; ++i) {
        inputs[i]->setAccessibleName(QStringLiteral("Input %1").arg(i));
        // The indicators only show what the controller reports.
        inputs[i]->setEnabled(false);
        outputs[i]->setAccessibleName(QStringLiteral("Output %1").arg(i));
        QAbstractButton *box = outputs[i];
        // clicked is emitted for a user's click but not for setChecked, so only the operator's
        // action sends a command. The index and box are captured by value because both go out of
        // scope with the loop.
        QObject::connect(box, &QAbstractButton::clicked, this, [this, i, box] { setOutput(i, box); });
    }
    const struct
    {
        QCheckBox *positive, *negative;
        const char *axis;
    } limits[] = {{ui->cbXLimitP, ui->cbXLimitN, "X"}, {ui->cbYLimitP, ui->cbYLimitN, "Y"},
                  {ui->cbZLimitP, ui->cbZLimitN, "Z"}};
    for (const auto &l : limits) {
        l.positive->setAccessibleName(QLatin1String(l.axis) + QStringLiteral(" positive limit"));
        l.negative->setAccessibleName(QLatin1String(l.axis) + QStringLiteral(" negative limit"));
        l.positive->setEnabled(false);
        l.negative->setEnabled(false);
    }
    ui->pbNewExIo->setAccessibleName(QStringLiteral("Expansion I/O new"));
}

IoPage::~IoPage()
{
    delete ui;
}

void IoPage::showRecord(const machine_status &info)
{
    QCheckBox *const inputs[] = {ui->cbIn0, ui->cbIn1, ui->cbIn2, ui->cbIn3};
    // Inputs are active low: a box is checked when its bit is 0. An input_status of 0x5 has bits 0
    // and 2 set, so inputs 1 and 3 are checked.
    for (int i = 0; i < 4; ++i)
        inputs[i]->setChecked((info.input_status & (1u << i)) == 0);
    QCheckBox *const positive[] = {ui->cbXLimitP, ui->cbYLimitP, ui->cbZLimitP};
    QCheckBox *const negative[] = {ui->cbXLimitN, ui->cbYLimitN, ui->cbZLimitN};
    // Limits are active high, unlike the inputs: a limit_pos of 0x2 has bit 1 set and checks the Y
    // positive box alone.
    for (int axis = 0; axis < 3; ++axis) {
        positive[axis]->setChecked(info.limit_pos & (1u << axis));
        negative[axis]->setChecked(info.limit_neg & (1u << axis));
    }
}

void IoPage::setLinkUp(bool up, bool transferRunning)
{
    Q_UNUSED(transferRunning)
    for (QWidget *control : {ui->cbOut0, ui->cbOut1, ui->cbOut2, ui->cbOut3})
        control->setEnabled(up);
}

void IoPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void IoPage::setOutput(int output, QAbstractButton *box)
{
    // The box has already changed state when clicked arrives, so its state is the new level.
    const int level = box->isChecked() ? 1 : 0;
    if (!session())
        return;
    session()->setOutput(output, level);
}
