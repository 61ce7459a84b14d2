/*
 * Starts, pauses and stops three kinds of move: a line over two axes, a line over X, Y and Z, and
 * an arc over two axes. A start reads its fields through FieldCheck, records its axis mask in
 * m_started and sends the move through the session. Stop and pause read no number fields; they
 * take their axes from groupAxes(), which for the two-axis groups joins the recorded mask with the
 * ticked boxes. m_started and m_paused are indexed by group, and the pause texts follow m_paused.
 * Axis masks use 1 for X, 2 for Y and 4 for Z.
 */
#include "interpolationpage.h"
#include "ui_interpolationpage.h"

#include <QEvent>
#include <QLoggingCategory>

#include "fieldcheck.h"

Q_LOGGING_CATEGORY(lcInterpolationPage, "trx.interpolationpage", QtWarningMsg)

namespace {

// All three axis bits: 1 + 2 + 4 = 7.
constexpr int kAllAxes = 0x7;
// The index is also the bit number in a mask: entry 1, Y, goes with 1 << 1 = 2.
const char *const kAxisLetters[] = {"X", "Y", "Z"};

// Axis mask of a two-axis move from its three check boxes; -1 when fewer
// than two axes are ticked.
int twoAxisMask(bool x, bool y, bool z)
{
    // With all three boxes ticked this first test wins and gives 3, X and Y; Z stays out of the
    // move. labelTargets() names the same two axes in that case.
    if (x && y)
        return 3;
    if (x && z)
        return 5;
    if (y && z)
        return 6;
    return -1;
}

// Unlike twoAxisMask(), this keeps each ticked axis, from 0 for none to 7 for all; X and Z give 1
// | 4 = 5.
int maskOf(const QAbstractButton *x, const QAbstractButton *y, const QAbstractButton *z)
{
    return (x->isChecked() ? 1 : 0) | (y->isChecked() ? 2 : 0) | (z->isChecked() ? 4 : 0);
}

} // namespace

InterpolationPage::InterpolationPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::InterpolationPage)
{
    ui->setupUi(this);

    // The fields that the start methods read get their kinds here, since FieldCheck judges a text
    // by the kind stored on its field.
    for (QLineEdit *edit : {ui->leX2LineTargetPos_2, ui->leY2LineTargetPos_2, ui->leX3LineTargetPos_2,
                            ui->leY3LineTargetPos_2, ui->leZ3LineTargetPos_2, ui->leX2ArcTargetPos_2,
                            ui->leY2ArcTargetPos_2, ui->le2ArcTargetCenterX_2, ui->le2ArcTargetCenterY_2})
        FieldCheck::setUp(edit, FieldKind::Position);
    for (QLineEdit *edit : {ui->le2LineTargetSpeed_2, ui->le3LineTargetSpeed_2, ui->le2ArcTargetSpeed_2})
        FieldCheck::setUp(edit, FieldKind::Speed);
    for (QLineEdit *edit : {ui->le2LineTargetAcc_2, ui->le2LineTargetDec_2, ui->le3LineTargetAcc_2,
                            ui->le3LineTargetDec_2, ui->le2ArcTargetAcc_2, ui->le2ArcTargetDec_2})
        FieldCheck::setUp(edit, FieldKind::Acceleration);
    // The arc runs about its centre; the radius may be 0.
    FieldCheck::setUp(ui->le2ArcTargetRadius_2, FieldKind::Offset);
    setAccessibleNames();

    using B = QAbstractButton;
    QObject::connect(ui->pb2LineStart_2, &B::clicked, this, &InterpolationPage::startLine2);
    QObject::connect(ui->pb3LineStart_2, &B::clicked, this, &InterpolationPage::startLine3);
    QObject::connect(ui->pb2ArcStart_2, &B::clicked, this, &InterpolationPage::startArc);
    QObject::connect(ui->pb2LineStop_2, &B::clicked, this, [this] { stopGroup(TwoAxisLine); });
    QObject::connect(ui->pb3LineStop_2, &B::clicked, this, [this] { stopGroup(ThreeAxisLine); });
    QObject::connect(ui->pb2ArcStop_2, &B::clicked, this, [this] { stopGroup(Arc); });
    QObject::connect(ui->pb2LinePause, &B::clicked, this, [this] { togglePause(TwoAxisLine); });
    QObject::connect(ui->pb3LinePause, &B::clicked, this, [this] { togglePause(ThreeAxisLine); });
    QObject::connect(ui->pb2ArcPause, &B::clicked, this, [this] { togglePause(Arc); });
    for (QAbstractButton *box : {ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2, ui->cbX2Arc_2,
                                 ui->cbY2Arc_2, ui->cbZ2Arc_2})
        QObject::connect(box, &B::toggled, this, &InterpolationPage::labelTargets);
    // The boxes signal only changes, so the labels for the form's initial ticks are set once here.
    labelTargets();
}

InterpolationPage::~InterpolationPage()
{
    delete ui;
}

void InterpolationPage::setLinkUp(bool up, bool transferRunning)
{
    // The stop buttons are not in the list below, so a stop can be pressed while the link is down;
    // stopSent() then tells the view.
    Q_UNUSED(transferRunning)
    for (QWidget *control : {ui->pb2LineStart_2, ui->pb3LineStart_2, ui->pb2ArcStart_2, ui->pb2LinePause,
                             ui->pb3LinePause, ui->pb2ArcPause})
        control->setEnabled(up);
}

void InterpolationPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The Resume texts and the axis letters in the labels come from this page's state, not
        // from the form, so they are put back after the form's texts.
        showPauseTexts();
        labelTargets();
    }
}

void InterpolationPage::startLine2()
{
    FieldCheck check;
    // The first field belongs to the lower ticked axis and the second to the higher one, as
    // labelTargets() shows: with Y and Z ticked the mask is 6, first is Y's target and second is
    // Z's.
    const float first = check.real(ui->leX2LineTargetPos_2);
    const float second = check.real(ui->leY2LineTargetPos_2);
    const float speed = check.real(ui->le2LineTargetSpeed_2);
    const float acc = check.real(ui->le2LineTargetAcc_2);
    const float dec = check.real(ui->le2LineTargetDec_2);
    const int mask = twoAxisMask(ui->cbX2Line_2->isChecked(), ui->cbY2Line_2->isChecked(),
                                 ui->cbZ2Line_2->isChecked());
    // All fields were read above, so wrong ones are already red although only the missing axis is
    // reported here.
    if (mask < 0) {
        qCDebug(lcInterpolationPage) << "2-axis line needs two axes";
        emit debugMessage(QObject::tr("Controller: %1 2-Axis Line Not Started: tick two of X, Y and Z")
                              .arg(deviceId()),
                          kRed);
        return;
    }
    if (!check.passed()) {
        refuse(ui->pb2LineStart_2, check.problems());
        return;
    }
    // Leaves before m_started changes, so a start that went nowhere does not widen a later stop.
    if (!session())
        return;
    // Recorded apart from the boxes, which the operator can change while the move runs;
    // groupAxes() needs the axes of the start itself.
    m_started[TwoAxisLine] = mask;
    session()->line2(mask, first, second, speed, acc, dec);
}

void InterpolationPage::startLine3()
{
    FieldCheck check;
    const float x = check.real(ui->leX3LineTargetPos_2);
    const float y = check.real(ui->leY3LineTargetPos_2);
    const float z = check.real(ui->leZ3LineTargetPos_2);
    const float speed = check.real(ui->le3LineTargetSpeed_2);
    const float acc = check.real(ui->le3LineTargetAcc_2);
    const float dec = check.real(ui->le3LineTargetDec_2);
    if (!check.passed()) {
        refuse(ui->pb3LineStart_2, check.problems());
        return;
    }
    if (!session())
        return;
    // This group has no boxes, so its mask is fixed; groupAxes() returns the same value for it
    // without looking here.
    m_started[ThreeAxisLine] = kAllAxes;
    session()->line3(0, x, y, z, speed, acc, dec);
}

void InterpolationPage::startArc()
{
    FieldCheck check;
    // Targets and centre both come in pairs for the first and second ticked axis: X and Z ticked
    // give mask 5, with centreFirst on X and centreSecond on Z.
    const float first = check.real(ui->leX2ArcTargetPos_2);
    const float second = check.real(ui->leY2ArcTargetPos_2);
    const float centreFirst = check.real(ui->le2ArcTargetCenterX_2);
    const float centreSecond = check.real(ui->le2ArcTargetCenterY_2);
    const float radius = check.real(ui->le2ArcTargetRadius_2);
    const float speed = check.real(ui->le2ArcTargetSpeed_2);
    const float acc = check.real(ui->le2ArcTargetAcc_2);
    const float dec = check.real(ui->le2ArcTargetDec_2);
    const int mask = twoAxisMask(ui->cbX2Arc_2->isChecked(), ui->cbY2Arc_2->isChecked(),
                                 ui->cbZ2Arc_2->isChecked());
    if (mask < 0) {
        qCDebug(lcInterpolationPage) << "2-axis arc needs two axes";
        emit debugMessage(QObject::tr("Controller: %1 2-Axis Arc Not Started: tick two of X, Y and Z")
                              .arg(deviceId()),
                          kRed);
        return;
    }
    if (!check.passed()) {
        refuse(ui->pb2ArcStart_2, check.problems());
        return;
    }
    // The direction goes out as a number, 2 for a ticked box and 1 for an empty one, never 0.
    const int dir = ui->cb2ArcDir->isChecked() ? 2 : 1;
    if (!session())
        return;
    m_started[Arc] = mask;
    session()->arc2(mask, first, second, centreFirst, centreSecond, radius, speed, acc, dec, dir);
}

// A two-axis group with fewer than two axes ticked still reaches what it
// started; the three-axis line always moves all three.
int InterpolationPage::groupAxes(int group) const
{
    switch (group) {
    case TwoAxisLine:
        // If the line was started on X and Y (3) and the boxes now say X and Z (5), the result is
        // 3 | 5 = 7, so a stop still reaches Y.
        return m_started[TwoAxisLine] | maskOf(ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2);
    case Arc:
        return m_started[Arc] | maskOf(ui->cbX2Arc_2, ui->cbY2Arc_2, ui->cbZ2Arc_2);
    default:
        return kAllAxes;
    }
}

// No field is read and no number of axes is demanded, so a wrong text or a missing tick cannot
// hold back a stop.
void InterpolationPage::stopGroup(int group)
{
    // Nothing known of the group: stop all its possible axes.
    const int axes = groupAxes(group) == 0 ? kAllAxes : groupAxes(group);
    if (!session())
        return;
    session()->stopAxes(axes);
    // Comes after stopAxes(), because it reports on a stop the session already has: with the link
    // down it emits stopKept().
    stopSent();
}

// Pause and Resume act on each axis of the group.
void InterpolationPage::togglePause(int group)
{
    if (!session())
        return;
    const int axes = groupAxes(group) == 0 ? kAllAxes : groupAxes(group);
    // m_paused is this page's own record of the last command, not a state read from the
    // controller. It is flipped only when there is a session to send to, so the button text does
    // not change on a click that did nothing.
    const bool pause = !m_paused[group];
    if (pause)
        session()->pauseAxes(axes);
    else
        session()->resumeAxes(axes);
    m_paused[group] = pause;
    showPauseTexts();
}

void InterpolationPage::showPauseTexts()
{
    // Same order as the group constants, because one index picks both the button and its m_paused
    // entry.
    QAbstractButton *const buttons[] = {ui->pb2LinePause, ui->pb3LinePause, ui->pb2ArcPause};
    for (int group = 0; group < 3; ++group)
        buttons[group]->setText(m_paused[group] ? QObject::tr("Resume") : QObject::tr("Pause"));
}

// The two target fields of a two-axis group are named by the axes ticked.
void InterpolationPage::labelTargets()
{
    const auto label = [](int mask, QLabel *first, QLabel *second, QLineEdit *firstEdit,
                          QLineEdit *secondEdit, const QString &group) {
        QStringList axes;
        for (int axis = 0; axis < 3; ++axis) {
            if (mask & (1 << axis))
                axes << QLatin1String(kAxisLetters[axis]);
        }
        // With fewer than two ticks a number fills the gap: Z alone gives Z and 2, no tick gives 1
        // and 2. With all three ticked X and Y are used, the pair twoAxisMask() picks.
        const QString a = axes.size() >= 1 ? axes.at(0) : QStringLiteral("1");
        const QString b = axes.size() >= 2 ? axes.at(1) : QStringLiteral("2");
        first->setText(QObject::tr("%1 Tar Pos:").arg(a));
        second->setText(QObject::tr("%1 Tar Pos:").arg(b));
        firstEdit->setAccessibleDescription(QStringLiteral("%1 first target, axis %2").arg(group, a));
        secondEdit->setAccessibleDescription(QStringLiteral("%1 second target, axis %2").arg(group, b));
    };
    label(maskOf(ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2), ui->lbX2LineTargetPos,
          ui->lbY2LineTargetPos, ui->leX2LineTargetPos_2, ui->leY2LineTargetPos_2,
          QStringLiteral("Two-axis line"));
    label(maskOf(ui->cbX2Arc_2, ui->cbY2Arc_2, ui->cbZ2Arc_2), ui->lbX2ArcTargetPos, ui->lbY2ArcTargetPos,
          ui->leX2ArcTargetPos_2, ui->leY2ArcTargetPos_2, QStringLiteral("Arc"));
}

// English, beginning with the group (listed in the README).
void InterpolationPage::setAccessibleNames()
{
    // One row per group, so the six controls that the groups have in common get their names from a
    // single prefix.
    struct Group
    {
        QWidget *speed, *acc, *dec, *start, *stop, *pause;
        const char *name;
    };
    const Group groups[] = {
        {ui->le2LineTargetSpeed_2, ui->le2LineTargetAcc_2, ui->le2LineTargetDec_2, ui->pb2LineStart_2,
         ui->pb2LineStop_2, ui->pb2LinePause, "Two-axis line"},
        {ui->le3LineTargetSpeed_2, ui->le3LineTargetAcc_2, ui->le3LineTargetDec_2, ui->pb3LineStart_2,
         ui->pb3LineStop_2, ui->pb3LinePause, "Three-axis line"},
        {ui->le2ArcTargetSpeed_2, ui->le2ArcTargetAcc_2, ui->le2ArcTargetDec_2, ui->pb2ArcStart_2,
         ui->pb2ArcStop_2, ui->pb2ArcPause, "Arc"},
    };
    for (const Group &g : groups) {
        // These names also reach the operator: refuse() prints the start button's name and
        // FieldCheck lists a bad field by its own, so the prefix has to tell the groups apart.
        const QString group = QLatin1String(g.name);
        g.speed->setAccessibleName(group + QStringLiteral(" speed"));
        g.acc->setAccessibleName(group + QStringLiteral(" acceleration"));
        g.dec->setAccessibleName(group + QStringLiteral(" deceleration"));
        g.start->setAccessibleName(group + QStringLiteral(" start"));
        g.stop->setAccessibleName(group + QStringLiteral(" stop"));
        g.pause->setAccessibleName(group + QStringLiteral(" pause"));
    }
    // Each array runs X, Y, Z to match kAxisLetters, since the loop uses one index for all of
    // them.
    QWidget *const lineBoxes[] = {ui->cbX2Line_2, ui->cbY2Line_2, ui->cbZ2Line_2};
    QWidget *const line3Targets[] = {ui->leX3LineTargetPos_2, ui->leY3LineTargetPos_2, ui->leZ3LineTargetPos_2};
    QWidget *const arcBoxes[] = {ui->cbX2Arc_2, ui->cbY2Arc_2, ui->cbZ2Arc_2};
    for (int axis = 0; axis < 3; ++axis) {
        const QString a = QLatin1String(kAxisLetters[axis]);
        lineBoxes[axis]->setAccessibleName(QStringLiteral("Two-axis line ") + a);
        line3Targets[axis]->setAccessibleName(QStringLiteral("Three-axis line ") + a + QStringLiteral(" target"));
        arcBoxes[axis]->setAccessibleName(QStringLiteral("Arc ") + a);
    }
    // Named by position and not by letter, because the axis behind each field changes with the
    // boxes; labelTargets() puts the current letter in the accessible description.
    ui->leX2LineTargetPos_2->setAccessibleName(QStringLiteral("Two-axis line first target"));
    ui->leY2LineTargetPos_2->setAccessibleName(QStringLiteral("Two-axis line second target"));
    ui->leX2ArcTargetPos_2->setAccessibleName(QStringLiteral("Arc first target"));
    ui->leY2ArcTargetPos_2->setAccessibleName(QStringLiteral("Arc second target"));
    ui->le2ArcTargetCenterX_2->setAccessibleName(QStringLiteral("Arc first centre"));
    ui->le2ArcTargetCenterY_2->setAccessibleName(QStringLiteral("Arc second centre"));
    ui->le2ArcTargetRadius_2->setAccessibleName(QStringLiteral("Arc radius"));
    ui->cb2ArcDir->setAccessibleName(QStringLiteral("Arc direction"));
}
