#include "programjobpanel.h"

#include "controllersession.h"
#include "jobhistory.h"
#include "jobmonitor.h"
#include "partchain.h"
#include "pathpreview.h"
#include "programpage.h"
#include "programtable.h"

#include <QColor>
#include <QFile>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

namespace {
// The table follows the run again this long after the operator scrolled it.
constexpr qint64 kScrollQuietMs = 4000;
// The table follows the run's row at most once in this many records.
constexpr int kFollowRecords = 20;
// The job line and the status dock are written once in this many records.
constexpr int kTextRecords = 5;
}

ProgramJobPanel::ProgramJobPanel(ProgramPage *page, JobHistory *history, QObject *parent)
    : QObject(parent), m_page(page), m_history(history), m_line(new QLabel)
{
    m_line->setObjectName(QStringLiteral("lbJobProgress"));
    m_line->setAccessibleName(QStringLiteral("Program job progress"));
    m_line->setWordWrap(true);
    connect(m_page, &ProgramPage::downloadRequested, this, &ProgramJobPanel::downloadRequested);
}

ProgramJobPanel::~ProgramJobPanel()
{
    // Placed, the line belongs to its widget; left unplaced it is ours.
    if (m_line && m_line->parent() == nullptr)
        delete m_line;
}

void ProgramJobPanel::setHistory(JobHistory *history)
{
    if (m_history == history)
        return;
    m_history = history;
    rebuildMonitor();
}

void ProgramJobPanel::setSession(ControllerSession *session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    m_downloading.clear();
    if (m_session)
        connect(m_session, &ControllerSession::transferFinished, this, &ProgramJobPanel::transferFinished);
    rebuildMonitor();
}

void ProgramJobPanel::downloadRequested(const QString &storedName, const QString &compiledPath)
{
    // The bytes as they go: a later compile does not change what was sent.
    QFile file(compiledPath);
    m_downloading = storedName;
    m_downloadingChecksum = file.open(QIODevice::ReadOnly) ? JobHistory::checksum(file.readAll()) : QString();
}

void ProgramJobPanel::transferFinished(int type, int code, bool cancelled)
{
    if ((type != 2 && type != 0) || m_downloading.isEmpty())
        return;
    const QString name = m_downloading;
    m_downloading.clear();
    // Type 0: taken out of the queue (cancelled or the link down) before a
    // byte was sent; the controller holds what it held.
    if (type == 0)
        return;
    // What a failed transfer left on the controller is not known.
    noteDownload(name, code == 0 && !cancelled ? m_downloadingChecksum : QString());
}

void ProgramJobPanel::noteDownload(const QString &storedName, const QString &checksum)
{
    if (!m_monitor)
        return;
    const QString controller = m_monitor->controllerName();
    m_downloaded.insert(controller + QLatin1Char('\n') + storedName, checksum);
    if (m_history && m_history->isOpen())
        m_history->noteDownload(controller, storedName, checksum);
}

QString ProgramJobPanel::downloadedChecksum(const QString &storedName) const
{
    if (!m_monitor)
        return QString();
    const QString controller = m_monitor->controllerName();
    const auto known = m_downloaded.constFind(controller + QLatin1Char('\n') + storedName);
    if (known != m_downloaded.constEnd())
        return known.value();
    return m_history && m_history->isOpen() ? m_history->downloadedChecksum(controller, storedName) : QString();
}

void ProgramJobPanel::rebuildMonitor()
{
    if (m_monitor) {
        if (m_monitor->isActive())
            m_monitor->abandon(tr("the controller's connection changed"));
        delete m_monitor;
        m_monitor = nullptr;
    }
    if (!m_session)
        return;
    m_monitor = new JobMonitor(m_session, m_history, this);
    connect(m_monitor, &JobMonitor::started, this, &ProgramJobPanel::showStart);
    connect(m_monitor, &JobMonitor::progressed, this, &ProgramJobPanel::showProgress);
    connect(m_monitor, &JobMonitor::ended, this, &ProgramJobPanel::showEnd);
    connect(m_monitor, &JobMonitor::recordingChanged, this, &ProgramJobPanel::showRecording);
}

void ProgramJobPanel::setLine(const QString &text)
{
    m_lineText = text;
    if (m_line)
        m_line->setText(m_recordingNote.isEmpty() ? text : text + QLatin1Char('\n') + m_recordingNote);
}

void ProgramJobPanel::showRecording(bool recorded, const QString &text)
{
    // Kept under the line while the run's record waits.
    m_recordingNote = recorded ? QString() : text;
    setLine(m_lineText);
    emit debugMessage(text, recorded ? QColor(Qt::black) : QColor(Qt::red));
}

void ProgramJobPanel::start()
{
    ProgramTable *table = m_page->currentTable();
    const QString name = m_page->programToStart();
    if (m_monitor && !name.isEmpty()) {
        if (m_preview)
            m_preview->clearRun();
        m_preview = nullptr;
        m_travelled.clear();
        m_recordsSinceFollow = kFollowRecords;
        m_recordsSinceText = kTextRecords;
        m_program = name;
        const QString known = downloadedChecksum(name);
        if (table && table->program().isCompiled() && name == table->objectName() + QLatin1String(".elo")) {
            if (m_table != table) {
                if (m_table)
                    disconnect(m_table->verticalScrollBar(), nullptr, this, nullptr);
                m_table = table;
                // Only the operator's own scrolling (wheel, bar, keys) holds the table.
                connect(table->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_scrolled.start(); });
            }
            m_rows = table->rowCount();
            for (int i = 0; m_page->tableAt(i) != nullptr; ++i) {
                if (m_page->tableAt(i) == table)
                    m_preview = m_page->previewAt(i);
            }
            // Followed over the tab only when its compiled rows are what the
            // controller holds (checked off the window's thread at the start).
            // A chain of parts this page downloaded from the rows as they are
            // is that evidence already.
            PartChain *chain = m_page->chainFor(m_session, name);
            const bool chainOfRows = chain != nullptr && chain->state() == PartChain::State::Ready
                                     && m_page->chainMatches(table);
            m_monitor->watch(name, table->rows(), known, !chainOfRows);
        } else {
            m_rows = 0;
            m_monitor->watchWithoutPath(name, known,
                                        table && name == table->objectName() + QLatin1String(".elo")
                                            ? tr("the program in its tab is not compiled")
                                            : tr("it is not the program of the current tab"));
        }
        // A program compiled in parts runs as one job, part after part.
        PartChain *chain = m_page->chainFor(m_session, name);
        m_monitor->followChain(chain != nullptr && chain->state() == PartChain::State::Ready ? chain : nullptr);
        m_recordingNote.clear();
        setLine(tr("Watching %1").arg(name));
    }
    m_page->startAutoRun(m_session);
}

void ProgramJobPanel::showStart()
{
    if (!m_monitor)
        return;
    if (!m_monitor->followsPath()) {
        if (m_preview)
            m_preview->clearRun();
        m_preview = nullptr;
        const QString text = tr("%1 runs; its position is not drawn over the program: %2")
                                 .arg(m_program, m_monitor->notFollowedReason());
        setLine(text);
        emit debugMessage(text, Qt::darkYellow);
    }
    showProgress();
}

void ProgramJobPanel::tellStatus(const QString &progress, const QString &timeLeft)
{
    if (progress == m_statusProgress && timeLeft == m_statusLeft)
        return;
    m_statusProgress = progress;
    m_statusLeft = timeLeft;
    emit jobStatus(progress, timeLeft);
}

QString ProgramJobPanel::statusProgressText(JobTracker::Outcome outcome, double percent, int row)
{
    switch (outcome) {
    case JobTracker::Outcome::Finished:
        return tr("Finished");
    case JobTracker::Outcome::Stopped:
        return row >= 0 ? tr("Stopped at row %1").arg(row + 1) : tr("Stopped");
    case JobTracker::Outcome::Failed:
        return tr("Failed");
    default:
        break;
    }
    const QString state = JobTracker::outcomeText(outcome);
    return percent >= 0 ? QStringLiteral("%1% · %2").arg(int(std::floor(percent))).arg(state) : state;
}

QString ProgramJobPanel::timeText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("–");
    const qint64 s = qint64(std::llround(seconds));
    return s >= 3600 ? QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString ProgramJobPanel::progressText(int row, int rows, double percent, double secondsRun, double secondsLeft)
{
    return tr("Row %1 of %2 · %3% · run %4 · left %5")
        .arg(row + 1)
        .arg(rows)
        .arg(int(std::floor(percent)))
        .arg(timeText(secondsRun), timeText(secondsLeft));
}

void ProgramJobPanel::showProgress()
{
    const JobTracker *tracker = m_monitor ? m_monitor->tracker() : nullptr;
    if (!tracker)
        return;
    const bool follows = m_monitor->followsPath();
    // The texts (the line, the status dock) change with nearly every record;
    // each change lays out and paints them again: every fifth record (twice
    // a second) is as readable.
    const bool texts = ++m_recordsSinceText >= kTextRecords || tracker->isOver();
    if (texts) {
        m_recordsSinceText = 0;
        tellStatus(statusProgressText(tracker->outcome(), follows ? tracker->percentDone() : -1, tracker->row()),
                   follows && !tracker->isOver() ? timeText(tracker->secondsLeft()) : QString());
    }
    if (!follows)
        return;
    const int row = tracker->row();
    if (row < 0) {
        setLine(tr("Watching %1").arg(m_program));
        return;
    }
    const JobPath::Point at = tracker->position();
    const QPointF xy(at[0], at[1]);
    if (m_travelled.isEmpty() || m_travelled.last() != xy) {
        m_travelled << xy;
        if (m_preview) {
            m_preview->appendTravelled(xy);
            m_preview->setToolPosition(xy);
        }
    }
    if (m_line && texts)
        setLine(progressText(row, m_rows, tracker->percentDone(), tracker->secondsRun(), tracker->secondsLeft()));
    // Selecting a row redraws the table and the preview's current move: at
    // most every twentieth record (every two seconds at ten a second), which
    // the eye follows as well.
    ++m_recordsSinceFollow;
    if (m_table && row < m_table->rowCount()
        && (!m_scrolled.isValid() || m_scrolled.elapsed() > kScrollQuietMs)
        && m_table->currentIndex().row() != row
        && (m_recordsSinceFollow >= kFollowRecords || tracker->isOver())) {
        m_recordsSinceFollow = 0;
        m_table->selectRow(row);
    }
}

void ProgramJobPanel::showEnd(JobTracker::Outcome outcome, const QString &reason)
{
    const JobTracker *tracker = m_monitor ? m_monitor->tracker() : nullptr;
    const int row = tracker ? tracker->row() : -1;
    QString text;
    QColor color = Qt::black;
    switch (outcome) {
    case JobTracker::Outcome::Finished:
        text = tr("%1 finished").arg(m_program);
        break;
    case JobTracker::Outcome::Stopped:
        text = row >= 0 ? tr("%1 stopped at row %2").arg(m_program).arg(row + 1) : tr("%1 stopped").arg(m_program);
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        color = Qt::darkYellow;
        // The row it stopped in is where Start From Row takes it up again.
        if (row >= 0 && m_table && row < m_table->rowCount()) {
            m_table->selectRow(row);
            text += QStringLiteral(" · ") + tr("Start From Row takes it up again at row %1").arg(row + 1);
        }
        break;
    default:
        text = tr("%1 failed: %2").arg(m_program, reason);
        color = Qt::red;
        break;
    }
    if (tracker && outcome == JobTracker::Outcome::Finished)
        text += QStringLiteral(" · ") + tr("run %1").arg(timeText(tracker->secondsRun()));
    tellStatus(statusProgressText(outcome, -1, row), QString());
    setLine(text);
    emit debugMessage(text, color);
    emit runEnded();
}
