#include "programjobpanel.h"

#include "controllersession.h"
#include "jobmonitor.h"
#include "pathpreview.h"
#include "programpage.h"
#include "programtable.h"

#include <QColor>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

namespace {
// The table follows the run again this long after the operator scrolled it.
constexpr qint64 kScrollQuietMs = 4000;
}

ProgramJobPanel::ProgramJobPanel(ProgramPage *page, JobHistory *history, QObject *parent)
    : QObject(parent), m_page(page), m_history(history), m_line(new QLabel)
{
    m_line->setObjectName(QStringLiteral("lbJobProgress"));
    m_line->setAccessibleName(QStringLiteral("Program job progress"));
    m_line->setWordWrap(true);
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
    m_session = session;
    rebuildMonitor();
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
    connect(m_monitor, &JobMonitor::started, this, &ProgramJobPanel::showProgress);
    connect(m_monitor, &JobMonitor::progressed, this, &ProgramJobPanel::showProgress);
    connect(m_monitor, &JobMonitor::ended, this, &ProgramJobPanel::showEnd);
}

void ProgramJobPanel::start()
{
    ProgramTable *table = m_page->currentTable();
    const QString name = m_page->programToStart();
    if (m_monitor && table && !name.isEmpty() && table->program().isCompiled()
        && name == table->objectName() + QLatin1String(".elo")) {
        if (m_table != table) {
            if (m_table)
                disconnect(m_table->verticalScrollBar(), nullptr, this, nullptr);
            m_table = table;
            // Only the operator's own scrolling (wheel, bar, keys) holds the table.
            connect(table->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_scrolled.start(); });
        }
        m_program = name;
        m_rows = table->rowCount();
        if (m_preview)
            m_preview->clearRun();
        m_preview = nullptr;
        for (int i = 0; m_page->tableAt(i) != nullptr; ++i) {
            if (m_page->tableAt(i) == table)
                m_preview = m_page->previewAt(i);
        }
        m_travelled.clear();
        if (m_preview)
            m_preview->clearRun();
        m_monitor->watch(name, table->rows());
        m_line->setText(tr("Watching %1").arg(name));
    }
    m_page->startAutoRun(m_session);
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
    const int row = tracker->row();
    if (row < 0) {
        m_line->setText(tr("Watching %1").arg(m_program));
        return;
    }
    const JobPath::Point at = tracker->position();
    const QPointF xy(at[0], at[1]);
    if (m_travelled.isEmpty() || m_travelled.last() != xy) {
        m_travelled << xy;
        if (m_preview) {
            m_preview->setTravelled(m_travelled);
            m_preview->setToolPosition(xy);
        }
    }
    if (m_line)
        m_line->setText(progressText(row, m_rows, tracker->percentDone(), tracker->secondsRun(), tracker->secondsLeft()));
    if (m_table && row < m_table->rowCount()
        && (!m_scrolled.isValid() || m_scrolled.elapsed() > kScrollQuietMs)
        && m_table->currentIndex().row() != row)
        m_table->selectRow(row);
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
        text = tr("%1 stopped at row %2").arg(m_program).arg(row + 1);
        color = Qt::darkYellow;
        break;
    default:
        text = tr("%1 failed: %2").arg(m_program, reason);
        color = Qt::red;
        break;
    }
    if (tracker && outcome == JobTracker::Outcome::Finished)
        text += QStringLiteral(" · ") + tr("run %1").arg(timeText(tracker->secondsRun()));
    if (m_line)
        m_line->setText(text);
    emit debugMessage(text, color);
    emit runEnded();
}
