/*
 * Builds the row of rehearsal controls and takes a run from the button to its closing messages.
 * rehearse() gathers the current tab's compiled rows, start point, soft limits and speed into one
 * setup and hands it to the Rehearsal, whose signals then move the progress bar, draw the path in
 * the tab's preview and report the end. The program name and preview are kept from the start of
 * the run, so its results go to the tab it began with even if another tab becomes current.
 */
#include "rehearsalpanel.h"

#include "pathpreview.h"
#include "programpage.h"
#include "programtable.h"

#include <QEvent>
#include <QHBoxLayout>

#include <functional>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {
// Retranslates the panel's controls when the language changes.
class Controls : public QWidget
{
public:
    explicit Controls(std::function<void()> retranslate) : m_retranslate(std::move(retranslate)) {}

protected:
    void changeEvent(QEvent *event) override
    {
        // The base class handles the event first; the callback then sets the texts again in the
        // new language.
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            m_retranslate();
    }

private:
    std::function<void()> m_retranslate;
};
} // namespace

RehearsalPanel::RehearsalPanel(ProgramPage *page, QObject *parent) : QObject(parent), m_page(page)
{
    m_controls = new Controls([this] { retranslate(); });
    m_controls->setObjectName(QStringLiteral("rehearsalControls"));
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    m_rehearse = new QPushButton(m_controls);
    m_rehearse->setObjectName(QStringLiteral("pbRehearse"));
    m_rehearse->setAccessibleName(QStringLiteral("Program rehearse"));
    m_speed = new QSpinBox(m_controls);
    m_speed->setObjectName(QStringLiteral("sbRehearseSpeed"));
    m_speed->setAccessibleName(QStringLiteral("Program rehearse speed"));
    m_speed->setRange(1, 50);
    m_speed->setValue(10);
    m_speed->setSuffix(QStringLiteral("×"));
    m_progress = new QProgressBar(m_controls);
    m_progress->setObjectName(QStringLiteral("pgRehearse"));
    m_progress->setAccessibleName(QStringLiteral("Program rehearse progress"));
    m_progress->setRange(0, 100);
    m_cancel = new QPushButton(m_controls);
    m_cancel->setObjectName(QStringLiteral("pbRehearseCancel"));
    m_cancel->setAccessibleName(QStringLiteral("Program rehearse cancel"));
    row->addWidget(m_rehearse);
    row->addWidget(m_speed);
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    // Called only once the buttons and the speed box exist, since it sets their texts.
    retranslate();
    setRunning(false);

    connect(m_rehearse, &QAbstractButton::clicked, this, [this] { rehearse(); });
    connect(m_cancel, &QAbstractButton::clicked, this, &RehearsalPanel::cancel);
    connect(&m_rehearsal, &Rehearsal::progress, this, &RehearsalPanel::showProgress);
    connect(&m_rehearsal, &Rehearsal::pathGrown, this, &RehearsalPanel::grow);
    connect(&m_rehearsal, &Rehearsal::finished, this, &RehearsalPanel::report);
}

RehearsalPanel::~RehearsalPanel()
{
    // With a parent, the controls are deleted by that widget; without one nobody else would delete
    // them.
    if (m_controls && m_controls->parent() == nullptr)
        delete m_controls;
}

void RehearsalPanel::retranslate()
{
    m_rehearse->setText(tr("Rehearse"));
    m_rehearse->setToolTip(tr("Runs the compiled program on a simulated controller at the speed factor beside it; "
                              "nothing is sent to the machine"));
    m_speed->setToolTip(tr("Rehearsal speed, times real time"));
    m_cancel->setText(tr("Cancel"));
}

void RehearsalPanel::setSoftLimits(const int32_t max[3], const int32_t min[3])
{
    // The limits are copied, so the caller's arrays need not outlive the call. They reach the
    // simulation at the next rehearse(); a run under way keeps the setup it was started with.
    std::copy(max, max + 3, m_max.begin());
    std::copy(min, min + 3, m_min.begin());
    m_hasLimits = true;
}

void RehearsalPanel::clearSoftLimits()
{
    // The old values stay in the arrays but are not read while the flag is false.
    m_hasLimits = false;
}

bool RehearsalPanel::rehearse()
{
    // Checked before anything is changed, because the run under way still uses m_preview, m_path
    // and m_program.
    if (m_rehearsal.isRunning())
        return false;
    ProgramTable *table = m_page->currentTable();
    if (table == nullptr || !table->program().isCompiled()) {
        emit debugMessage(tr("Compile the program before rehearsing it"), Qt::red);
        return false;
    }
    m_preview = nullptr;
    // The page gives previews by tab index, so the table's index is searched for; a null table
    // marks the end of the tabs. Without a preview the run still goes ahead, with the setup's
    // default start point and nothing drawn.
    for (int i = 0; m_page->tableAt(i) != nullptr; ++i) {
        if (m_page->tableAt(i) == table)
            m_preview = m_page->previewAt(i);
    }
    RehearsalSetup setup;
    setup.rows = table->rows();
    if (m_preview)
        setup.start = m_preview->path().startPoint();
    if (m_hasLimits)
        setup.setSoftLimits(m_max.data(), m_min.data());
    setup.speedFactor = m_speed->value();
    m_program = table->objectName();
    // The path and the preview are emptied before the start, so that the points of the last run
    // are not joined to those of this one.
    m_path.clear();
    if (m_preview)
        m_preview->clearRun();
    if (!m_rehearsal.start(setup))
        return false;
    m_progress->setValue(0);
    setRunning(true);
    emit debugMessage(tr("Rehearsing %1 at %2× (nothing is sent to the machine)").arg(m_program).arg(m_speed->value()),
                      Qt::black);
    return true;
}

void RehearsalPanel::cancel()
{
    m_rehearsal.cancel();
}

void RehearsalPanel::setRunning(bool running)
{
    m_rehearse->setEnabled(!running);
    m_speed->setEnabled(!running);
    m_cancel->setEnabled(running);
    m_progress->setVisible(running);
}

void RehearsalPanel::showProgress(double simulatedSeconds, double modelSeconds, int)
{
    // A model time of zero gives no percentage, so the bar stays where it is. The run can take
    // longer than the model says: 45 s of 60 s shows 75, but 72 s of 60 s would be 120 and is held
    // at 99, leaving 100 to report().
    if (modelSeconds > 0)
        m_progress->setValue(std::min(99, int(100 * simulatedSeconds / modelSeconds)));
}

void RehearsalPanel::grow(const QVector<JobPath::Point> &points)
{
    // Each call brings only the new points. They are added to m_path as XY, and the preview is
    // given the whole path again, with the tool at its last point.
    for (const JobPath::Point &p : points)
        m_path << QPointF(p[0], p[1]);
    if (m_preview && !m_path.isEmpty()) {
        m_preview->setTravelled(m_path);
        m_preview->setToolPosition(m_path.last());
    }
}

void RehearsalPanel::report(const RehearsalReport &report)
{
    // The Rehearsal has already cleared its running state when this is called, so the button can
    // be enabled and a new run started at once.
    setRunning(false);
    m_progress->setValue(100);
    switch (report.end) {
    case RehearsalReport::End::Completed:
        emit debugMessage(tr("Rehearsal of %1 ended: run time %2 (estimated %3), %4 finding(s)")
                              .arg(m_program, PathPreview::durationText(report.runSeconds),
                                   PathPreview::durationText(report.modelSeconds))
                              .arg(report.findings().size()),
                          report.clean() ? QColor(Qt::darkGreen) : QColor(Qt::red));
        break;
    case RehearsalReport::End::Cancelled:
        emit debugMessage(tr("Rehearsal of %1 cancelled").arg(m_program), Qt::darkYellow);
        break;
    case RehearsalReport::End::TimeLimit:
        emit debugMessage(tr("Rehearsal of %1 stopped: the program did not end in time").arg(m_program), Qt::red);
        break;
    case RehearsalReport::End::NotRun:
        emit debugMessage(tr("Rehearsal of %1 could not run: %2").arg(m_program, report.error), Qt::red);
        break;
    }
    // Findings are listed whatever the end was, so a cancelled or timed-out run still tells what
    // it met.
    for (const QString &line : report.findings())
        emit debugMessage(line, Qt::red);
    emit finished();
}
