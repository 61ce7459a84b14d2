/*
 * Edits a machine profile held in m_profile, the reference that the fields are filled from and
 * that Revert returns to. showProfile replaces both the reference and the fields; save goes the
 * other way, first reading the fields, then checking the resulting profile, and takes it over only
 * if both steps pass. The soft limits are display only here: a click on the read button leaves as
 * a signal, and new values arrive through showProfile.
 */
#include "machinepage.h"
#include "ui_machinepage.h"

#include "fieldcheck.h"

#include <QEvent>

namespace {

// Gives at most six significant digits without trailing zeros: 12.50 becomes 12.5.
QString heightText(double z)
{
    return QString::number(z, 'g', 6);
}

} // namespace

MachinePage::MachinePage(QWidget *parent) : DevicePage(parent), ui(new Ui::MachinePage)
{
    ui->setupUi(this);
    ui->cbZUp->setAccessibleName(QStringLiteral("Machine Z direction"));
    ui->leTravelHeight->setAccessibleName(QStringLiteral("Machine travel height"));
    ui->leWorkHeight->setAccessibleName(QStringLiteral("Machine work height"));
    ui->lbSoftLimitsValue->setAccessibleName(QStringLiteral("Machine soft limits"));
    ui->lbProblem->setAccessibleName(QStringLiteral("Machine profile problem"));
    ui->pbSave->setAccessibleName(QStringLiteral("Machine profile save"));
    ui->pbRevert->setAccessibleName(QStringLiteral("Machine profile revert"));
    ui->pbReadLimits->setAccessibleName(QStringLiteral("Machine soft limits read"));
    FieldCheck::setUp(ui->leTravelHeight, FieldKind::Position);
    FieldCheck::setUp(ui->leWorkHeight, FieldKind::Position);
    QObject::connect(ui->pbSave, &QPushButton::clicked, this, &MachinePage::save);
    QObject::connect(ui->pbRevert, &QPushButton::clicked, this, [this] { showProfile(m_profile); });
    QObject::connect(ui->pbReadLimits, &QPushButton::clicked, this, &MachinePage::softLimitsAsked);
    // Fills the fields from the default profile, so that the page is consistent before its owner
    // calls showProfile.
    showProfile(m_profile);
}

MachinePage::~MachinePage()
{
    delete ui;
}

void MachinePage::showProfile(const MachineProfile &profile)
{
    m_profile = profile;
    // Item 0 of the list means that Z counts upwards; save() reads the index the same way, so the
    // order of the items in the form matters.
    ui->cbZUp->setCurrentIndex(profile.zUp() ? 0 : 1);
    ui->leTravelHeight->setText(heightText(profile.travelHeight()));
    ui->leWorkHeight->setText(heightText(profile.workHeight()));
    ui->lbProblem->clear();
    showSoftLimits();
}

void MachinePage::setLinkUp(bool up, bool transferRunning)
{
    Q_UNUSED(transferRunning)
    ui->pbReadLimits->setEnabled(up);
}

void MachinePage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The soft limit text is set by code, so it has to be built again in the new language
        // after the form's own texts.
        showSoftLimits();
    }
}

void MachinePage::showSoftLimits()
{
    const MachineProfile::SoftLimits &limits = m_profile.softLimits();
    if (!limits.known) {
        ui->lbSoftLimitsValue->setText(tr("Not read from the controller yet"));
        ui->lbSoftLimitsValue->setToolTip(ui->lbSoftLimitsValue->text());
        return;
    }
    QStringList axes;
    static const char *const names[] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        // Each axis is worded on its own, so limited and unlimited axes can stand in one line,
        // such as "X from 0 to 500, Y without limits, Z from 0 to 80".
        axes << (limits.applies(a) ? tr("%1 from %2 to %3")
                                         .arg(QLatin1String(names[a]))
                                         .arg(limits.min[size_t(a)])
                                         .arg(limits.max[size_t(a)])
                                   : tr("%1 without limits").arg(QLatin1String(names[a])));
    }
    ui->lbSoftLimitsValue->setText(axes.join(QStringLiteral(", ")));
    ui->lbSoftLimitsValue->setToolTip(ui->lbSoftLimitsValue->text());
}

void MachinePage::save()
{
    // One FieldCheck reads both heights before the result is tested, so one refusal can name the
    // problems of both.
    FieldCheck check;
    const double travel = check.real(ui->leTravelHeight);
    const double work = check.real(ui->leWorkHeight);
    if (!check.passed()) {
        refuse(ui->pbSave, check.problems());
        return;
    }
    // Works on a copy: a refused profile leaves m_profile, and with it Revert, untouched. The copy
    // also carries over the soft limits, which have no edit fields.
    MachineProfile profile = m_profile;
    profile.setZUp(ui->cbZUp->currentIndex() == 0);
    profile.setTravelHeight(travel);
    profile.setWorkHeight(work);
    const QString problem = profile.problem();
    if (!problem.isEmpty()) {
        ui->lbProblem->setText(tr("Not saved: %1").arg(problem));
        ui->lbProblem->setToolTip(ui->lbProblem->text());
        emit debugMessage(tr("Controller: %1 machine profile Not Saved: %2").arg(deviceId()).arg(problem), kRed);
        return;
    }
    // The reference is updated before the signal, so a slot that calls profile() already gets the
    // saved values.
    m_profile = profile;
    ui->lbProblem->clear();
    emit profileSaved(profile);
    emit debugMessage(tr("Controller: %1 machine profile saved: %2, travel height Z %3, work height Z %4")
                          .arg(deviceId())
                          .arg(profile.upText(), heightText(travel), heightText(work)),
                      kBlack);
}
