/*
 * Builds, downloads and starts a program that resumes a job at the table's current row. The
 * operator's click leads to a plan and a question, then to a written and compiled copy, and from
 * there signals drive the work: the transfer's end moves the stage from Downloading to Listing,
 * and a program list naming the copy triggers the start. Handlers first check the stage, so a
 * signal that comes late changes nothing. The signal connections of one run share m_run as their
 * context, and end() cuts them together, returns to Idle and reports the outcome. The plan, names
 * and confirmed position stay in members for the whole run, so a second run is refused until the
 * first is over.
 */
#include "startfromrowaction.h"

#include "controllersession.h"
#include "pathpreview.h"
#include "programfile.h"
#include "programjobpanel.h"
#include "programpage.h"
#include "programtable.h"

#include <QEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <cmath>

// With QtWarningMsg as the threshold the TRACE lines stay silent until the category's debug level
// is enabled through Qt's logging rules.
Q_LOGGING_CATEGORY(lcStartFromRow, "trx.startfromrow", QtWarningMsg)
#define TRACE qCDebug(lcStartFromRow).noquote() << QStringLiteral("[startfromrow:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
// Retranslates its text when the language changes.
class Button : public QPushButton
{
public:
    // The callback is only stored here and first runs on a language change, so the creator has to
    // set the initial text itself.
    explicit Button(std::function<void()> retranslate) : m_retranslate(std::move(retranslate)) {}

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            m_retranslate();
    }

private:
    std::function<void()> m_retranslate;
};

// The controller lists a stored program with its next status read; a
// controller that does not within this time is taken as not holding it.
constexpr int kListTimeoutMs = 10000;

// Controller units an axis may have moved since the way back was confirmed.
constexpr double kStandTolerance = 0.05;
} // namespace

StartFromRowAction::StartFromRowAction(ProgramPage *page, QObject *parent) : QObject(parent), m_page(page)
{
    // Created without a parent: the widget it is later placed in takes ownership, and until then
    // the destructor here is responsible for it.
    m_button = new Button([this] { retranslate(); });
    m_button->setObjectName(QStringLiteral("pbStartFromRow"));
    m_button->setAccessibleName(QStringLiteral("Program start from row"));
    // Has to follow the assignment of m_button, which retranslate() dereferences.
    retranslate();
    connect(m_button, &QPushButton::clicked, this, [this] { prepare(); });
    m_listTimeout.setSingleShot(true);
    m_listTimeout.setInterval(kListTimeoutMs);
    connect(&m_listTimeout, &QTimer::timeout, this, [this] {
        if (m_stage == Stage::Listing)
            end(false, tr("%1 was not started: the controller does not list it after the download").arg(m_stored),
                Qt::red);
    });
}

StartFromRowAction::~StartFromRowAction()
{
    // A transfer of ours still under way is ended: nothing starts later.
    if (m_stage == Stage::Downloading && m_session)
        m_session->cancelTransfer();
    // The dialog is a child of the button's window, not of this object, so it would outlive the
    // action without this. The QPointer is null if the window has already deleted it.
    delete m_progress;
    // A button with a parent is deleted by that parent; only one that was never placed is freed
    // here.
    if (m_button && m_button->parent() == nullptr)
        delete m_button;
}

void StartFromRowAction::retranslate()
{
    m_button->setText(tr("Start From Row"));
    m_button->setToolTip(tr("Builds a program that takes the job up again at the current row: the settings in force, "
                            "a lift, a travel and a plunge, then the rest of the rows; once confirmed it is "
                            "downloaded and started"));
}

ProgramJobPanel *StartFromRowAction::jobPanel()
{
    // The search runs again whenever the pointer is null, so a panel created later, or one
    // replacing a deleted panel, is still found. Without a parent there are no siblings to search
    // and the result stays null unless setJobPanel() was used.
    if (!m_panel && parent() != nullptr) {
        const auto panels = parent()->findChildren<ProgramJobPanel *>(QString(), Qt::FindDirectChildrenOnly);
        for (ProgramJobPanel *panel : panels) {
            if (panel->page() == m_page)
                m_panel = panel;
        }
    }
    return m_panel;
}

bool StartFromRowAction::ask(const RestartFromRow::Plan &plan, const QString &path, bool willStart)
{
    // The callback replaces the whole message box, so the profile disagreements reach it only
    // through the plan.
    if (m_confirm)
        return m_confirm(plan, path);
    // Rows are counted from 0 in the plan and from 1 for the operator: fromRow 11 reads as row 12.
    // Heights are shown with six significant digits, so 12.3456789 appears as 12.3457.
    QString text = willStart
        ? tr("Take the program up again at row %1? %2 is written next to it (the original file is not changed), "
             "downloaded to the controller and started: the tool lifts to Z %3, travels to the row's start and "
             "plunges (%4 rows of way back, dashed violet in the preview).")
              .arg(plan.fromRow + 1)
              .arg(QFileInfo(path).fileName())
              .arg(plan.travelHeight, 0, 'g', 6)
              .arg(plan.reentryRows)
        : tr("Write %1 to take the program up again at row %2 (%3 rows of way back: lift to Z %4, "
             "travel, plunge)? The original file is not changed.")
              .arg(QFileInfo(path).fileName())
              .arg(plan.fromRow + 1)
              .arg(plan.reentryRows)
              .arg(plan.travelHeight, 0, 'g', 6);
    if (!plan.profileDisagreements.isEmpty())
        text += QStringLiteral("\n\n")
                + tr("The program's own moves disagree with the machine profile (%1, travel height Z %2): %3. "
                     "Check the profile on the Machine page before you go on.")
                      .arg(m_page->machineProfile().upText())
                      .arg(m_page->machineProfile().travelHeight(), 0, 'g', 6)
                      .arg(plan.profileDisagreements.join(QStringLiteral("; ")));
    // Cancel is the default button, so pressing Enter without reading does not confirm a movement
    // of the machine.
    return QMessageBox::question(m_button ? m_button->window() : nullptr, tr("Start From Row"), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool StartFromRowAction::prepare()
{
    // The run under way still reads m_plan, m_original and m_from in listed(), and a second pass
    // through here would overwrite them.
    if (m_stage != Stage::Idle) {
        emit debugMessage(tr("%1 is still being downloaded and started; cancel it first").arg(m_stored), Qt::red);
        return false;
    }
    ProgramTable *table = m_page->currentTable();
    // The directory is needed as well as the compiled state, because the derived file is written
    // beside the original.
    if (table == nullptr || !table->program().isCompiled() || !table->program().hasDirectory()) {
        emit debugMessage(tr("Save and compile the program before starting it from a row"), Qt::red);
        return false;
    }
    const int row = table->currentIndex().row();
    if (row < 0) {
        emit debugMessage(tr("Choose the row to start from in the table"), Qt::red);
        return false;
    }
    RestartFromRow::Options options;
    options.profile = m_page->machineProfile();
    PathPreview *preview = nullptr;
    // Tables and previews share the tab index, so the current table's index leads to its preview.
    // Without a preview, programStart keeps its default.
    for (int i = 0; m_page->tableAt(i) != nullptr; ++i) {
        if (m_page->tableAt(i) == table && m_page->previewAt(i)) {
            preview = m_page->previewAt(i);
            options.programStart = preview->path().startPoint();
        }
    }
    {
        ProgramJobPanel *panel = jobPanel();
        ControllerSession *session = panel ? panel->session() : nullptr;
        if (session != nullptr && session->hasStatus()) {
            const machine_status &status = session->lastStatus();
            options.hasFrom = true;
            options.from = {status.real_pos[0], status.real_pos[1], status.real_pos[2]};
        }
        // Kept for machineUnlikeConfirmed(), which compares the axes with this position just
        // before the start. Without a status m_hasFrom is false and that comparison is left out.
        m_from = options.from;
        m_hasFrom = options.hasFrom;
    }
    m_plan = RestartFromRow::plan(table->rows(), row, table->objectName(), options);
    if (!m_plan.isValid()) {
        emit debugMessage(tr("Cannot start %1 from row %2: %3").arg(table->objectName()).arg(row + 1).arg(m_plan.problem),
                          Qt::red);
        return false;
    }
    const QString dir = table->program().fileDir();
    const QString path = dir + QLatin1Char('/') + m_plan.name + QLatin1String(".trx");
    // Writing to this path would replace the original program, so the attempt ends before anything
    // is asked.
    if (path == table->program().programPath())
        return false;

    ProgramJobPanel *panel = jobPanel();
    ControllerSession *session = panel ? panel->session() : nullptr;
    // Decided before the question, so that what the operator reads is what follows. A link that
    // comes up while the question is open does not turn a confirmed write into a start.
    const bool willStart = session != nullptr && session->isLinkUp();
    // The way back as it will run: from where the tool stands now (or the
    // program's start) up, across to the row's start and down.
    QPointF from(options.programStart[0], options.programStart[1]);
    if (session != nullptr && session->hasStatus())
        from = QPointF(session->lastStatus().real_pos[0], session->lastStatus().real_pos[1]);
    // The message box runs its own event loop, in which the tab and its preview can be deleted;
    // the QPointer then turns null.
    QPointer<PathPreview> shown(preview);
    if (shown)
        shown->setReentry({from, QPointF(m_plan.rowStart[0], m_plan.rowStart[1])});
    const bool confirmed = ask(m_plan, path, willStart);
    if (shown)
        shown->clearReentry();
    if (!confirmed)
        return false;

    QString error;
    if (!ProgramFile::write(path, m_plan.rows, &error)) {
        emit debugMessage(tr("Cannot write %1: %2").arg(path, error), Qt::red);
        return false;
    }
    m_original = table->objectName();
    m_page->openRows(m_plan.name, dir, m_plan.rows);
    m_page->compile();
    ProgramTable *derived = m_page->currentTable();
    // compile() works on the page's current tab, so the name is compared to make sure that tab is
    // the derived program before it goes to the controller.
    if (derived == nullptr || derived->objectName() != m_plan.name || !derived->program().isCompiled())
        return false;
    if (!willStart) {
        emit debugMessage(tr("%1 written and compiled: it takes %2 up again at row %3; download and start it from its tab")
                              .arg(m_plan.name, m_original)
                              .arg(row + 1),
                          Qt::black);
        return true;
    }
    launch(derived);
    return true;
}

void StartFromRowAction::launch(ProgramTable *derived)
{
    ProgramJobPanel *panel = jobPanel();
    ControllerSession *session = panel ? panel->session() : nullptr;
    // Looked up and tested again because the link may have dropped while the question was open. No
    // connections exist yet at this point, so finished() is emitted directly instead of through
    // end().
    if (session == nullptr || !session->isLinkUp()) {
        emit debugMessage(tr("%1 was not started: the controller is not connected").arg(derived->objectName()), Qt::red);
        emit finished(false);
        return;
    }
    // The session's transfer signals carry no program name, so the end of somebody else's transfer
    // could be taken for the end of this download.
    if (session->transferRunning()) {
        emit debugMessage(tr("%1 was not started: another transfer to the controller is under way")
                              .arg(derived->objectName()),
                          Qt::red);
        emit finished(false);
        return;
    }
    m_session = session;
    m_derived = derived;
    // This is the name looked for in the controller's list and compared with the page's choice: a
    // table called part gives part.elo.
    m_stored = derived->objectName() + QLatin1String(".elo");
    // Both flags may still be set from an earlier run and would make this download count as
    // stopped or interrupted.
    m_stopAsked = false;
    m_linkDropped = false;
    m_run = new QObject(this);
    connect(session, &ControllerSession::transferProgress, m_run,
            [this](qint64 sent, qint64 total) { transferProgress(sent, total); });
    connect(session, &ControllerSession::transferFinished, m_run,
            [this](int type, int code, bool cancelled) { transferFinished(type, code, cancelled); });
    connect(session, &ControllerSession::commandFinished, m_run, [this](ControllerSession::Command command, int) {
        if (command == ControllerSession::Command::AllStop || command == ControllerSession::Command::StopProgram)
            stopAsked();
    });
    // The start needs the link up throughout: a link that dropped may have
    // hidden a stop or a move from elsewhere.
    connect(session, &ControllerSession::linkStateChanged, m_run, [this](ControllerSession::LinkState state) {
        if (state == ControllerSession::LinkState::Connected)
            return;
        // While Listing no transfer is left to report an outcome, so the run ends here. While
        // Downloading the drop is only noted, and transferFinished() acts on it.
        if (m_stage == Stage::Listing)
            end(false, tr("%1 was not started: the link to the controller was down after its download").arg(m_stored),
                Qt::red);
        else if (m_stage == Stage::Downloading)
            m_linkDropped = true;
    });
    connect(m_page, &ProgramPage::programStopRequested, m_run, [this] { stopAsked(); });
    connect(m_page, &ProgramPage::storedProgramsListed, m_run, [this](const QStringList &names) { listed(names); });

    if (!m_page->download(session)) {
        // The page said why.
        end(false, QString(), Qt::red);
        return;
    }
    m_stage = Stage::Downloading;
    TRACE << "download" << m_stored;
    // Created on the first run and reused afterwards; end() only hides it.
    if (!m_progress) {
        m_progress = new QProgressDialog(m_button ? m_button->window() : nullptr);
        m_progress->setObjectName(QStringLiteral("startFromRowProgress"));
        m_progress->setAccessibleName(QStringLiteral("Start from row progress"));
        // The operator must still be able to reach the page's Stop while the window is open.
        m_progress->setWindowModality(Qt::NonModal);
        // With Qt's defaults the dialog would reset and hide on reaching its maximum, but it is
        // still needed while waiting for the list.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        auto *cancelButton = new QPushButton(tr("Cancel"));
        cancelButton->setAccessibleName(QStringLiteral("Start from row cancel"));
        m_progress->setCancelButton(cancelButton);
        connect(m_progress, &QProgressDialog::canceled, this, &StartFromRowAction::cancel);
    }
    m_progress->setWindowTitle(tr("Start From Row"));
    m_progress->setLabelText(tr("Downloading %1 to take %2 up again at row %3")
                                 .arg(m_stored, m_original)
                                 .arg(m_plan.fromRow + 1));
    // A range of 0 to 0 shows a busy bar until the first progress report brings a total.
    m_progress->setRange(0, 0);
    m_progress->show();
}

void StartFromRowAction::transferProgress(qint64 sent, qint64 total)
{
    if (m_stage != Stage::Downloading || !m_progress)
        return;
    // In kilobytes above 1 GB, so that the range fits.
    const int scale = total > (qint64(1) << 30) ? 1024 : 1;
    // A total of 3221225472 bytes becomes a range of 3145728, while exactly 1 GB stays in bytes
    // and still fits an int. The minimum of 1 keeps a total of 0 from turning the bar back into a
    // busy one.
    m_progress->setRange(0, int(qMax<qint64>(total / scale, 1)));
    m_progress->setValue(int(qMin(sent, total) / scale));
}

void StartFromRowAction::cancel()
{
    if (m_stage == Stage::Downloading) {
        // Set before the transfer is cancelled, so that a download which completes anyway is still
        // not started. The stage stays Downloading until transferFinished() closes the run.
        m_stopAsked = true;
        if (m_session)
            m_session->cancelTransfer();
    } else if (m_stage == Stage::Listing) {
        end(false, tr("%1 was not started: cancelled").arg(m_stored), Qt::darkYellow);
    }
}

void StartFromRowAction::stopAsked()
{
    if (m_stage == Stage::Idle)
        return;
    TRACE << "stop during" << int(m_stage);
    m_stopAsked = true;
    if (m_stage == Stage::Downloading) {
        if (m_session)
            m_session->cancelTransfer();
    } else {
        // Nothing is being transferred while Listing, so there is no later signal to wait for.
        end(false, tr("%1 was not started: a stop was asked for").arg(m_stored), Qt::darkYellow);
    }
}

void StartFromRowAction::transferFinished(int type, int code, bool cancelled)
{
    // A transfer taken out of the queue before it began reports type 0.
    if (m_stage != Stage::Downloading || (type != 2 && type != 0))
        return;
    // The page tells the download's outcome and has the list read again.
    m_page->downloadFinished(code, cancelled);
    // Even a complete download with code 0 ends here if the link dropped on the way. A cancel, an
    // error or a stop is left to the next check, which names that cause instead.
    if (!cancelled && code == 0 && !m_stopAsked && m_linkDropped) {
        end(false, tr("%1 was not started: the link to the controller was down during its download").arg(m_stored),
            Qt::red);
        return;
    }
    if (cancelled || code != 0 || m_stopAsked) {
        end(false,
            m_stopAsked ? tr("%1 was not started: the download was ended").arg(m_stored)
                        : tr("%1 was not started: its download failed").arg(m_stored),
            m_stopAsked ? Qt::darkYellow : Qt::red);
        return;
    }
    m_stage = Stage::Listing;
    if (m_progress) {
        m_progress->setLabelText(tr("Waiting for the controller to list %1").arg(m_stored));
        m_progress->setRange(0, 0);
    }
    // Started only now, so the time the download took does not count against the limit.
    m_listTimeout.start();
}

void StartFromRowAction::listed(const QStringList &names)
{
    // A list without the name does not end the run: the wait goes on until a later list has it or
    // the timer runs out.
    if (m_stage != Stage::Listing || !names.contains(m_stored))
        return;
    ProgramJobPanel *panel = jobPanel();
    // What starts must be the derived program as downloaded, from its tab.
    if (!m_derived || m_page->currentTable() != m_derived || !m_derived->program().isCompiled()) {
        end(false, tr("%1 was not started: its tab is no longer the current one or was changed; start it from its tab")
                       .arg(m_stored),
            Qt::red);
        return;
    }
    m_page->offerCurrentProgram();
    // start() is given no name, so the page's choice is checked first; otherwise a different
    // stored program could run.
    if (panel == nullptr || m_page->programToStart() != m_stored) {
        end(false, tr("%1 was not started: it cannot be chosen in the controller's program list").arg(m_stored), Qt::red);
        return;
    }
    // Checked directly before the start, because the axes may have been moved during the download
    // and the way back was planned from the confirmed position.
    const QString unlike = machineUnlikeConfirmed();
    if (!unlike.isEmpty()) {
        end(false, tr("%1 was not started: %2").arg(m_stored, unlike), Qt::red);
        return;
    }
    const QString text = tr("%1 started: it takes %2 up again at row %3").arg(m_stored, m_original).arg(m_plan.fromRow + 1);
    // With the stage at Idle, a stop signal raised from inside start() is ignored by stopAsked()
    // and cannot report the run as not started.
    m_stage = Stage::Idle;   // the start below is the last step
    panel->start();
    end(true, text, Qt::black);
}

QString StartFromRowAction::machineUnlikeConfirmed() const
{
    if (!m_session || !m_session->hasStatus() || !m_session->isLinkUp())
        return tr("the controller's state is not known");
    const machine_status &status = m_session->lastStatus();
    if (!ControllerSession::standsIdle(status))
        return tr("the controller is running a program or an axis is moving");
    if (m_hasFrom) {
        for (int axis = 0; axis < 3; ++axis) {
            // Written as a negated comparison so that a position that is not a number counts as
            // moved. With X confirmed at 100, a reading of 100.04 passes and 100.06 does not.
            if (!(std::abs(status.real_pos[axis] - m_from[size_t(axis)]) <= kStandTolerance))
                return tr("the axes have moved since the way back was confirmed (it starts from X %1 Y %2 Z %3)")
                    .arg(m_from[0], 0, 'g', 6)
                    .arg(m_from[1], 0, 'g', 6)
                    .arg(m_from[2], 0, 'g', 6);
        }
    }
    return QString();
}

void StartFromRowAction::end(bool started, const QString &text, const QColor &color)
{
    TRACE << "end" << started << text;
    m_stage = Stage::Idle;
    m_listTimeout.stop();
    if (m_run) {
        // This may run inside one of the run's own handlers: cut them off
        // now, free them later.
        if (m_session)
            QObject::disconnect(m_session, nullptr, m_run, nullptr);
        QObject::disconnect(m_page, nullptr, m_run, nullptr);
        m_run->deleteLater();
        // Cleared at once, although the object is freed later, so that a further call does not
        // tear it down twice and launch() can set up a new one.
        m_run = nullptr;
    }
    if (m_progress)
        m_progress->hide();
    // The text is empty when the page has already explained why its download was refused.
    if (!text.isEmpty())
        emit debugMessage(text, color);
    // Emitted last, when the stage and connections are already cleared, so a receiver may call
    // prepare() again straight away.
    emit finished(started);
}
