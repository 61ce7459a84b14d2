/*
 * Follows one program run on the controller from its accepted start to its end and records it in
 * the job history. watch() or watchWithoutPath() arms it; the next successful StartProgram calls
 * begin(), which compiles the rows and builds the path on a worker thread while status records
 * queue up. ready() then creates the tracker, opens the history record and replays the queue;
 * follow() takes each later record. A run ends through the tracker, its chain of parts or
 * abandon(), and all three go through finish().
 */
#include "jobmonitor.h"

#include "controllersession.h"
#include "partchain.h"
#include "programcompiler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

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
                // begin() clears m_armed, so a later start without a new watch() opens no second
                // run.
                if (command == ControllerSession::Command::StartProgram && m_armed) {
                    if (code == 0)
                        begin();
                    else
                        m_armed = false;
                } else if ((command == ControllerSession::Command::StopProgram
                            || command == ControllerSession::Command::AllStop)
                           && isActive()) {
                    // No tracker exists while the path is being built; the stop is then remembered
                    // and ready() passes it on.
                    if (m_tracker)
                        m_tracker->stopRequested();
                    else
                        m_stopBeforeReady = true;
                }
            });
    connect(session, &ControllerSession::statusUpdated, this, &JobMonitor::onStatus);
    if (history != nullptr) {
        connect(history, &JobHistory::recordingFailed, this, &JobMonitor::checkRecording);
        connect(history, &JobHistory::recordingRecovered, this, &JobMonitor::checkRecording);
        connect(history, &JobHistory::runsWritten, this, &JobMonitor::checkRecording);
    }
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

// Input and result of one path build. begin() fills the input before the thread starts and ready()
// reads the result after it has finished, so the two threads need no lock.
struct JobMonitor::Build
{
    // In
    QVector<ProgramRow> rows;
    JobPath::Point start{};
    QString expected;
    bool checkChecksum = false;
    bool withoutPath = false;
    // Out
    std::shared_ptr<JobPath> path = std::make_shared<JobPath>();
    QString checksum;
    bool follows = false;
    QString reason;

    void run()
    {
        if (withoutPath) {
            checksum = expected;
            path->build({}, start);
            return;
        }
        QByteArray records;
        ProgramCompiler::compile(rows, records, nullptr);
        checksum = JobHistory::checksum(records);
        // With the check on, the path is followed only if the rows compile to the expected
        // checksum; with it off, they are followed regardless.
        follows = !checkChecksum || checksum == expected;
        if (!follows)
            reason = expected.isEmpty() ? uiText("no download of these rows to this controller is known")
                                        : uiText("the compiled rows differ from the ones downloaded to this controller");
        // Rows that do not match give an empty path: the run is still recorded, but not placed on
        // rows the controller may not hold.
        path->build(follows ? rows : QVector<ProgramRow>(), start);
    }
};

// Only arms the monitor: nothing is built until the controller accepts the start, so this must
// come before StartProgram finishes. A second call before that replaces the first.
void JobMonitor::watch(const QString &program, const QVector<ProgramRow> &rows, const QString &expectedChecksum,
                       bool checkChecksum)
{
    m_program = program;
    m_rows = rows;
    m_expected = expectedChecksum;
    m_checkChecksum = checkChecksum;
    m_withoutPath = false;
    m_notFollowed.clear();
    m_armed = true;
}

void JobMonitor::watchWithoutPath(const QString &program, const QString &checksum, const QString &reason)
{
    m_program = program;
    m_rows.clear();
    m_expected = checksum;
    m_checkChecksum = false;
    m_withoutPath = true;
    m_notFollowed = reason;
    m_armed = true;
}

void JobMonitor::abandon(const QString &reason)
{
    m_armed = false;
    if (m_preparing) {
        // The path is not ready: the run is recorded as it ended, without it.
        ++m_generation;
        // With the generation raised, ready() ignores the build still running. A tracker on an
        // empty path is made instead, because fail() and finish() below need one.
        m_preparing = false;
        m_followsPath = false;
        auto path = std::make_shared<JobPath>();
        m_tracker = std::make_unique<JobTracker>(path);
        m_tracker->start(m_startSeconds);
        // The compiled checksum is not known yet, so the expected one is recorded.
        startRecord(m_expected);
    }
    if (!isActive())
        return;
    m_tracker->fail(reason, now());
    finish();
}

// ready() looks at m_chain when it sets up the tracker, so a chain given later does not change
// that tracker's settings. Null lets go of the chain.
void JobMonitor::followChain(PartChain *chain)
{
    if (m_chain)
        disconnect(m_chain, nullptr, this, nullptr);
    m_chain = chain;
    m_chainOver = false;
    if (chain != nullptr) {
        connect(chain, &PartChain::stateChanged, this, &JobMonitor::chainStateChanged);
        // The chain may outlive the monitor; the guarded pointer then makes the reporter answer
        // -1, as it does while no row is matched.
        QPointer<JobMonitor> self(this);
        chain->setRowReporter([self]() {
            return self && self->m_tracker && self->m_tracker->hasMatch() ? self->m_tracker->row() : -1;
        });
    }
}

void JobMonitor::chainStateChanged()
{
    if (m_chain == nullptr || m_chain->isBusy() || !isActive())
        return;
    m_chainOver = true;
    if (m_preparing || !m_session->hasStatus())
        return;   // the next record decides
    // The controller may be idle already, so the last record is tried at once; if it is not,
    // follow() tries again with each new one.
    const JobSample latest = JobSample::fromStatusRecord(&m_session->lastStatus(), now());
    endWithChain(&latest);
}

bool JobMonitor::endWithChain(const JobSample *sample)
{
    if (!m_chainOver || m_chain == nullptr || m_tracker == nullptr || m_tracker->isOver())
        return false;
    // The part that ran may still be braking, or run on to its end after a
    // failed download of the next: the run ends when the controller is idle.
    if (sample == nullptr || sample->programRunning() || sample->moving())
        return false;
    if (m_chain->state() == PartChain::State::Completed) {
        m_tracker->endAs(JobTracker::Outcome::Finished, QString(), now());
    } else {
        m_tracker->endAs(m_chain->endKind() == PartChain::EndKind::Failed ? JobTracker::Outcome::Failed
                                                                           : JobTracker::Outcome::Stopped,
                         m_chain->endReason(), now());
    }
    finish();
    return true;
}

void JobMonitor::begin()
{
    m_armed = false;
    m_chainOver = false;
    // Without a status record yet, the path starts from 0, 0, 0.
    JobPath::Point start{0, 0, 0};
    if (m_session->hasStatus()) {
        const machine_status &s = m_session->lastStatus();
        start = {s.real_pos[0], s.real_pos[1], s.real_pos[2]};
    }
    m_tracker.reset();
    m_preparing = true;
    m_stopBeforeReady = false;
    m_waiting.clear();
    // The start times are taken before the build, so a build of 3 s does not make the run begin 3
    // s late in the tracker or the history.
    m_startSeconds = now();
    m_startedUtc = QDateTime::currentDateTimeUtc();
    m_historyId = -1;
    m_notRecordedSaid = false;
    m_notedRow = -1;
    m_notedAt = m_startSeconds;
    auto build = std::make_shared<Build>();
    build->rows = m_rows;
    build->start = start;
    build->expected = m_expected;
    build->checkChecksum = m_checkChecksum;
    build->withoutPath = m_withoutPath;
    // Each run gets its own number; a result carrying an older one belongs to a run that was given
    // up or replaced.
    const unsigned generation = ++m_generation;
    TRACE << m_program << "from" << start[0] << start[1] << start[2] << "rows" << m_rows.size();
    // Large programs take a while: the window goes on meanwhile. The thread
    // outlives the monitor if it must; its result is then dropped.
    QThread *thread = QThread::create([build, hook = m_buildHook] {
        if (hook)
            hook();
        build->run();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the monitor as context, ready() runs on the monitor's thread and is not called once the
    // monitor is gone.
    connect(thread, &QThread::finished, this, [this, build, generation] { ready(build, generation); });
    thread->start();
}

void JobMonitor::ready(const std::shared_ptr<Build> &build, unsigned generation)
{
    if (generation != m_generation || !m_preparing)
        return;
    m_preparing = false;
    m_followsPath = build->follows;
    if (!build->withoutPath)
        m_notFollowed = build->reason;
    JobTracker::Settings settings;
    settings.followPath = build->follows;
    settings.endedByCaller = m_chain != nullptr;
    m_tracker = std::make_unique<JobTracker>(build->path, settings);
    m_tracker->start(m_startSeconds);
    if (m_stopBeforeReady)
        m_tracker->stopRequested();
    startRecord(build->checksum);
    TRACE << "path ready" << build->path->pieces().size() << "pieces, follows" << m_followsPath << "history"
          << m_historyId << "waiting records" << m_waiting.size();
    // Sent before the replay, so listeners hear of the start before the progress or end that the
    // waiting records bring.
    emit started();
    const QVector<JobSample> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const JobSample &sample : waiting) {
        // A replayed record may end the run; those after it no longer belong to it.
        if (!isActive())
            break;
        follow(sample);
    }
}

void JobMonitor::onStatus(const machine_status &status)
{
    if (m_preparing) {
        // Stamped on arrival, so the replay sees when each record came and not when the path
        // became ready.
        m_waiting.append(JobSample::fromStatusRecord(&status, now()));
        return;
    }
    if (!isActive())
        return;
    follow(JobSample::fromStatusRecord(&status, now()));
}

void JobMonitor::follow(const JobSample &sample)
{
    m_tracker->update(sample);
    if (m_tracker->isOver()) {
        finish();
        return;
    }
    // A run in parts ends with its chain, never with a part.
    if (endWithChain(&sample))
        return;
    // For a run started at 100 s, row 3 at 103 s is not written, row 7 at 105.2 s is, and the next
    // no earlier than 110.2 s. finish() passes on the last row whatever the interval.
    if (m_historyId >= 0 && m_tracker->row() > m_notedRow && now() - m_notedAt >= kNoteSeconds) {
        m_notedRow = m_tracker->row();
        m_notedAt = now();
        m_history->noteRow(m_historyId, m_notedRow);
    }
    emit progressed();
}

void JobMonitor::startRecord(const QString &checksum)
{
    if (m_history == nullptr || !m_history->isOpen())
        return;
    m_historyId = m_history->startRun(m_program, checksum, controllerName(), m_startedUtc);
    checkRecording();
}

void JobMonitor::checkRecording()
{
    if (m_history == nullptr || m_historyId < 0)
        return;
    const QString failure = m_history->recordingFailure();
    // This runs on several history signals; m_notRecordedSaid keeps the message from being
    // repeated while the same trouble lasts.
    if (!m_notRecordedSaid && !failure.isEmpty() && !m_history->isRecorded(m_historyId)) {
        m_notRecordedSaid = true;
        TRACE << "not recorded:" << failure;
        emit recordingChanged(false, uiText("This run is not being recorded: %1. It is kept and written once the "
                                            "job history takes it.")
                                         .arg(failure));
    } else if (m_notRecordedSaid && failure.isEmpty() && m_history->storedId(m_historyId) >= 0) {
        // The failure must be over and this run must have its id in the file. m_historyId outlives
        // the run, so the message can also come after its end.
        m_notRecordedSaid = false;
        emit recordingChanged(true, uiText("This run is recorded in the job history now."));
    }
}

// Needs a tracker that is already over. The history gets the end before ended() is emitted, so
// listeners find the run closed there; m_tracker stays readable until the next begin().
void JobMonitor::finish()
{
    if (m_historyId >= 0 && m_history != nullptr && m_history->isOpen()) {
        m_history->endRun(m_historyId, historyOutcome(m_tracker->outcome()), m_tracker->reason(), m_tracker->row());
        checkRecording();
    }
    TRACE << JobTracker::outcomeText(m_tracker->outcome()) << m_tracker->reason() << "row" << m_tracker->row();
    emit progressed();
    emit ended(m_tracker->outcome(), m_tracker->reason());
}
