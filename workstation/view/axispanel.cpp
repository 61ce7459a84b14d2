/*
 * Drives one axis of a controller: absolute and relative moves, jogging, homing, stop and pause.
 * One form serves all three axes; setAxis selects the index used in the session calls and renames
 * and relabels the widgets to match. A motion command reads its fields through a FieldCheck, and a
 * field that fails ends the command before anything reaches the session, with the problems passed
 * to refuse. Stopping reads no fields, so a bad entry cannot block it.
 */
#include "axispanel.h"
#include "ui_axispanel.h"

#include <QEvent>
#include <QLineEdit>

#include "fieldcheck.h"

namespace {

// jog multiplies this by its direction and sends the product as a relative move, so a direction of
// -1 gives -99999.
constexpr float kJogDistance = 99999.0f;
constexpr int kModeRelative = 1;
constexpr int kModeAbsolute = 2;

const char *const kAxisLetters[] = {"X", "Y", "Z"};

// The labels of each axis, as the operator has always read them.
struct AxisTexts
{
    const char *targetPos, *targetSpeed, *targetAcc, *targetDec;
    const char *homeSpeed, *homeAcc, *homeDir, *homeFall, *homeStart;
};

// Indexed by m_axis, so the rows must stay in X, Y, Z order. Labels are written out whole because
// QT_TRANSLATE_NOOP marks only string literals for translation; setTexts looks them up later with
// tr in the same AxisPanel context.
const AxisTexts kTexts[] = {
    {QT_TRANSLATE_NOOP("AxisPanel", "X Tar Pos:"), QT_TRANSLATE_NOOP("AxisPanel", "X Tar Speed:"),
     QT_TRANSLATE_NOOP("AxisPanel", "X Tar Acc:"), QT_TRANSLATE_NOOP("AxisPanel", "X Tar Dec:"),
     QT_TRANSLATE_NOOP("AxisPanel", "X Home Speed:"), QT_TRANSLATE_NOOP("AxisPanel", "X Home Acc:"),
     QT_TRANSLATE_NOOP("AxisPanel", "X Home Dir:"), QT_TRANSLATE_NOOP("AxisPanel", "X Home Fall:"),
     QT_TRANSLATE_NOOP("AxisPanel", "XHomeStart")},
    {QT_TRANSLATE_NOOP("AxisPanel", "Y Tar Pos:"), QT_TRANSLATE_NOOP("AxisPanel", "Y Tar Speed:"),
     QT_TRANSLATE_NOOP("AxisPanel", "Y Tar Acc:"), QT_TRANSLATE_NOOP("AxisPanel", "Y Tar Dec:"),
     QT_TRANSLATE_NOOP("AxisPanel", "Y Home Speed:"), QT_TRANSLATE_NOOP("AxisPanel", "Y Home Acc:"),
     QT_TRANSLATE_NOOP("AxisPanel", "Y Home Dir:"), QT_TRANSLATE_NOOP("AxisPanel", "Y Home Fall:"),
     QT_TRANSLATE_NOOP("AxisPanel", "YHomeStart")},
    {QT_TRANSLATE_NOOP("AxisPanel", "Z Tar Pos:"), QT_TRANSLATE_NOOP("AxisPanel", "Z Tar Speed:"),
     QT_TRANSLATE_NOOP("AxisPanel", "Z Tar Acc:"), QT_TRANSLATE_NOOP("AxisPanel", "Z Tar Dec:"),
     QT_TRANSLATE_NOOP("AxisPanel", "Z Home Speed:"), QT_TRANSLATE_NOOP("AxisPanel", "Z Home Acc:"),
     QT_TRANSLATE_NOOP("AxisPanel", "Z Home Dir:"), QT_TRANSLATE_NOOP("AxisPanel", "Z Home Fall:"),
     QT_TRANSLATE_NOOP("AxisPanel", "ZHomeStart")},
};

} // namespace

AxisPanel::AxisPanel(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::AxisPanel)
{
    ui->setupUi(this);
    FieldCheck::setUp(ui->leTargetPos, FieldKind::Position);
    FieldCheck::setUp(ui->leTargetSpeed, FieldKind::Speed);
    FieldCheck::setUp(ui->leTargetAcc, FieldKind::Acceleration);
    FieldCheck::setUp(ui->leTargetDec, FieldKind::Acceleration);
    FieldCheck::setUp(ui->leHomeSpeed, FieldKind::Speed);
    FieldCheck::setUp(ui->leHomeAccDec, FieldKind::Acceleration);
    FieldCheck::setUp(ui->leHomeDir, FieldKind::HomeDirection);
    FieldCheck::setUp(ui->leHomeFall, FieldKind::Position);

    using B = QAbstractButton;
    QObject::connect(ui->pbAbsRun, &B::clicked, this, [this] { move(kModeAbsolute, ui->pbAbsRun); });
    QObject::connect(ui->pbRelRun, &B::clicked, this, [this] { move(kModeRelative, ui->pbRelRun); });
    QObject::connect(ui->pbHomeStart, &B::clicked, this, &AxisPanel::home);
    // Both stop buttons issue the same stopAxis request, so either one serves for a move as well
    // as for homing.
    for (QAbstractButton *button : {ui->pbAbsRelStop, ui->pbHomeStop})
        QObject::connect(button, &B::clicked, this, &AxisPanel::stop);
    // Must follow setupUi, because it names and labels the widgets created there. The panel stands
    // for X until setAxis is called again.
    setAxis(0);
}

AxisPanel::~AxisPanel()
{
    delete ui;
}

void AxisPanel::setAxis(int axis)
{
    // Clamping keeps the index inside the letter and text tables: -1 becomes 0 and 5 becomes 2.
    m_axis = qBound(0, axis, 2);
    const QString a = QLatin1String(kAxisLetters[m_axis]);
    struct Named
    {
        QWidget *widget;
        const char *name;       // object name without the axis letter
        const char *accessible; // after the axis letter
    };
    const Named named[] = {
        {ui->leTargetPos, "leTargetPos", "target position"},
        {ui->leTargetSpeed, "leTargetSpeed", "target speed"},
        {ui->leTargetAcc, "leTargetAcc", "acceleration"},
        {ui->leTargetDec, "leTargetDec", "deceleration"},
        {ui->pbAbsRun, "pbAbsRun", "absolute move"},
        {ui->pbRelRun, "pbRelRun", "relative move"},
        {ui->pbAbsRelStop, "pbAbsRelStop", "move stop"},
        {ui->leHomeSpeed, "leHomeSpeed", "home speed"},
        {ui->leHomeAccDec, "leHomeAccDec", "home acceleration"},
        {ui->leHomeDir, "leHomeDir", "home direction"},
        {ui->leHomeFall, "leHomeFall", "home fall"},
        {ui->pbHomeStart, "pbHomeStart", "home start"},
        {ui->pbHomeStop, "pbHomeStop", "home stop"},
        {ui->lbTargetPos, "lbTargetPos", nullptr},
        {ui->lbTargetSpeed, "lbTargetSpeed", nullptr},
        {ui->lbTargetAcc, "lbTargetAcc", nullptr},
        {ui->lbTargetDec, "lbTargetDec", nullptr},
        {ui->lbHomeSpeed, "lbHomeSpeed", nullptr},
        {ui->lbHomeAccDec, "lbHomeAccDec", nullptr},
        {ui->lbHomeDir, "lbHomeDir", nullptr},
        {ui->lbHomeFall, "lbHomeFall", nullptr},
    };
    for (const Named &n : named) {
        // Built from the table's base name rather than the widget's current one, so repeated calls
        // do not pile up letters: switching from X to Y gives "leYTargetPos".
        const QString name = QLatin1String(n.name);
        // "leTargetPos" → "leXTargetPos": scripts and tests know them so.
        n.widget->setObjectName(name.left(2) + a + name.mid(2));
        if (n.accessible)
            n.widget->setAccessibleName(a + QLatin1Char(' ') + QLatin1String(n.accessible));
    }
    setTexts();
}

void AxisPanel::setTexts()
{
    const AxisTexts &t = kTexts[m_axis];
    ui->lbTargetPos->setText(tr(t.targetPos));
    ui->lbTargetSpeed->setText(tr(t.targetSpeed));
    ui->lbTargetAcc->setText(tr(t.targetAcc));
    ui->lbTargetDec->setText(tr(t.targetDec));
    ui->lbHomeSpeed->setText(tr(t.homeSpeed));
    ui->lbHomeAccDec->setText(tr(t.homeAcc));
    ui->lbHomeDir->setText(tr(t.homeDir));
    ui->lbHomeFall->setText(tr(t.homeFall));
    ui->pbHomeStart->setText(tr(t.homeStart));
}

void AxisPanel::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi puts the form's own texts back, so the labels of the current axis have to
        // be set again after it.
        ui->retranslateUi(this);
        setTexts();
    }
}

void AxisPanel::setLinkUp(bool up, bool transferRunning)
{
    // A running transfer does not lock motion here. Only the buttons that start a motion follow
    // the link; the stop buttons are left as they are.
    Q_UNUSED(transferRunning)
    for (QWidget *control : {ui->pbAbsRun, ui->pbRelRun, ui->pbHomeStart})
        control->setEnabled(up);
}

// Returns true once the command has been handed to the session, and false without a session or
// with a refused field. The target position field is not read, since the distance is fixed.
bool AxisPanel::jog(float direction, QAbstractButton *button)
{
    if (!session())
        return false;
    FieldCheck check;
    const float speed = check.real(ui->leTargetSpeed);
    const float acc = check.real(ui->leTargetAcc);
    const float dec = check.real(ui->leTargetDec);
    if (!check.passed()) {
        refuse(button, check.problems());
        return false;
    }
    session()->jog(m_axis, direction * kJogDistance, speed, acc, dec, kModeRelative, true);
    return true;
}

void AxisPanel::stop()
{
    if (!session())
        return;
    // stopSent follows only when there was a session to take the request.
    session()->stopAxis(m_axis);
    stopSent();
}

// The toggle flips whatever the controller answers; the live row's button
// text follows the controller's record.
void AxisPanel::togglePause()
{
    // Without a session the flag must not flip, or the next press would ask to resume an axis that
    // was never told to pause.
    if (!session())
        return;
    if (!m_paused)
        session()->pause(m_axis);
    else
        session()->resume(m_axis);
    m_paused = !m_paused;
}

void AxisPanel::move(int mode, QAbstractButton *button)
{
    if (!session())
        return;
    FieldCheck check;
    const float pos = check.real(ui->leTargetPos);
    const float speed = check.real(ui->leTargetSpeed);
    const float acc = check.real(ui->leTargetAcc);
    const float dec = check.real(ui->leTargetDec);
    // The verdict comes after the last field has been read, so one refusal can cover the problems
    // of several fields.
    if (!check.passed()) {
        refuse(button, check.problems());
        return;
    }
    // The mode decides how the position is taken: with 10 in the field, an absolute move goes to
    // 10 and a relative one travels 10 from where the axis stands.
    session()->jog(m_axis, pos, speed, acc, dec, mode);
}

void AxisPanel::home()
{
    // The fields are checked before the session is looked at, so a bad entry is refused even while
    // there is no session.
    FieldCheck check;
    const float speed = check.real(ui->leHomeSpeed);
    const float accDec = check.real(ui->leHomeAccDec);
    const int dir = int(check.integer(ui->leHomeDir));
    const float fall = check.real(ui->leHomeFall);
    if (!check.passed()) {
        refuse(ui->pbHomeStart, check.problems());
        return;
    }
    if (!session())
        return;
    // The session takes the fall before the direction, the reverse of the order in which they are
    // read above.
    session()->home(m_axis, speed, accDec, fall, dir);
}
