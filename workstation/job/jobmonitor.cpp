#include "jobmonitor.h"

#include "controllersession.h"
#include "programcompiler.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcJobMonitor, "trx.jobmonitor", QtWarningMsg)
#define TRACE qCDebug(lcJobMonitor).noquote() << QStringLiteral("[jobmonitor:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// How often the furthest row is written while a run goes on.
constexpr double kNoteSeconds = 5;

JobHistory::Outcome historyOutcome(JobTracker::Outcome outcome)
{
    switch (outcome) {
    case JobTracker::Outcome::Finished: return JobHistory::Outcome::Finished;
    case JobTracker::Outcome::Stopped: return JobHistory::Outcome::Stopped;
    case JobTracker::Outcome::Failed: return JobHistory::Outcome::Failed;
    default: return JobHistory::Outcome::Running;
    }
}

} // namespace

JobMonitor::JobMonitor(ControllerSession *session, JobHistory *history, QObject *parent)
    : QObject(parent), m_session(session), m_history(history)
{
    qRegisterMetaType<JobTracker::Outcome>();
    m_clock.start();
    connect(session, &ControllerSession::commandFinished, this,
            [this](ControllerSession::Command command, int code) {
                if (command == ControllerSession::Command::StartProgram && m_armed) {
                    if (code == 0)
                        begin();
                    else
                        m_armed = false;
                } else if ((command == ControllerSession::Command::StopProgram
                            || command == ControllerSession::Command::AllStop)
                           && isActive()) {
                    m_tracker->stopRequested();
                }
            });
    connect(session, &ControllerSession::statusUpdated, this, &JobMonitor::onStatus);
    connect(session, &ControllerSession::linkStateChanged, this, [this](ControllerSession::LinkState state) {
        if (state == ControllerSession::LinkState::Closed)
            abandon(uiText("The connection to the controller was closed"));
    });
}

JobMonitor::~JobMonitor()
{
    if (isActive())
        abandon(uiText("The workstation stopped watching the run"));
}

QString JobMonitor::controllerName() const
{
    return QStringLiteral("TRX7150-%1 %2:%3").arg(m_session->id()).arg(m_session->address()).arg(m_session->port());
}

void JobMonitor::watch(const QString &program, const QVector<ProgramRow> &rows)
{
    m_program = program;
    m_rows = rows;
    m_armed = true;
}

void JobMonitor::abandon(const QString &reason)
{
    m_armed = false;
    if (!isActive())
        return;
    m_tracker->fail(reason, now());
    finish();
}

void JobMonitor::begin()
{
    m_armed = false;
    JobPath::Point start{0, 0, 0};
    if (m_session->hasStatus()) {
        const machine_status &s = m_session->lastStatus();
        start = {s.real_pos[0], s.real_pos[1], s.real_pos[2]};
    }
    auto path = std::make_shared<JobPath>();
    path->build(m_rows, start);
    m_tracker = std::make_unique<JobTracker>(path);
    m_tracker->start(now());
    m_historyId = -1;
    m_notedRow = -1;
    m_notedAt = now();
    if (m_history != nullptr && m_history->isOpen()) {
        QByteArray records;
        ProgramCompiler::compile(m_rows, records, nullptr);
        m_historyId = m_history->startRun(m_program, JobHistory::checksum(records), controllerName());
    }
    TRACE << m_program << "from" << start[0] << start[1] << start[2] << "history" << m_historyId;
    emit started();
}

void JobMonitor::onStatus(const machine_status &status)
{
    if (!isActive())
        return;
    m_tracker->update(JobSample::fromStatusRecord(&status, now()));
    if (m_tracker->isOver()) {
        finish();
        return;
    }
    if (m_historyId >= 0 && m_tracker->row() > m_notedRow && now() - m_notedAt >= kNoteSeconds) {
        m_notedRow = m_tracker->row();
        m_notedAt = now();
        m_history->noteRow(m_historyId, m_notedRow);
    }
    emit progressed();
}

void JobMonitor::finish()
{
    if (m_historyId >= 0 && m_history != nullptr && m_history->isOpen())
        m_history->endRun(m_historyId, historyOutcome(m_tracker->outcome()), m_tracker->reason(), m_tracker->row());
    TRACE << JobTracker::outcomeText(m_tracker->outcome()) << m_tracker->reason() << "row" << m_tracker->row();
    emit progressed();
    emit ended(m_tracker->outcome(), m_tracker->reason());
}
