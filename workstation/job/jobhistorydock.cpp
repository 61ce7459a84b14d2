/*
 * Opens the job history database and shows either its page or an error label in one dock widget.
 * The dock starts hidden, and ensurePage() fills it the first time it becomes visible. A failed
 * opening leaves its reason in m_error, which retranslate() puts into the label. The page holds a
 * pointer to m_history, so it is deleted before the history is closed or reopened.
 */
#include "jobhistorydock.h"

#include "jobhistorypage.h"

#include <QDockWidget>
#include <QLabel>

JobHistoryDock::JobHistoryDock(QWidget *window, QObject *parent) : QObject(parent), m_dock(new QDockWidget(window))
{
    m_dock->setObjectName(QStringLiteral("jobHistoryDock"));
    m_dock->setAccessibleName(QStringLiteral("Job history dock"));
    m_dock->hide();
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            ensurePage();
        emit visibilityChanged(visible);
    });
    // The history writes on a thread of its own: the page reads again once a
    // run is written or ended there.
    connect(&m_history, &JobHistory::runsWritten, this, &JobHistoryDock::refresh);
    retranslate();
}

JobHistoryDock::~JobHistoryDock()
{
    // The page reads the database; it goes before the connection closes.
    delete m_page;
    m_page = nullptr;
}

QString JobHistoryDock::databasePath()
{
    const QString path = qEnvironmentVariable("TRX7150_JOB_HISTORY");
    return path.isEmpty() ? JobHistory::defaultPath() : path;
}

bool JobHistoryDock::open(const QString &path)
{
    m_error.clear();
    delete m_page;
    m_page = nullptr;
    m_history.close();
    const bool ok = m_history.open(path, &m_error);
    // A dock already on screen sends no new visibilityChanged, so its content is made here.
    if (m_dock->isVisible())
        ensurePage();
    return ok;
}

JobHistory *JobHistoryDock::history()
{
    return m_history.isOpen() ? &m_history : nullptr;
}

void JobHistoryDock::setVisible(bool visible)
{
    m_dock->setVisible(visible);
    if (visible)
        m_dock->raise();
}

void JobHistoryDock::retranslate()
{
    m_dock->setWindowTitle(tr("Job History"));
    // The dock holds a QLabel only after a failed opening; with the page inside, the cast gives
    // null and just the title changes.
    if (auto *label = qobject_cast<QLabel *>(m_dock->widget()))
        label->setText(tr("The job history cannot be opened: %1").arg(m_error));
}

void JobHistoryDock::refresh()
{
    if (m_page)
        m_page->refresh();
}

void JobHistoryDock::ensurePage()
{
    if (m_page)
        return;
    if (!m_history.isOpen()) {
        // A second failed opening reuses the label and only renews its text through retranslate().
        if (!qobject_cast<QLabel *>(m_dock->widget())) {
            auto *label = new QLabel;
            label->setObjectName(QStringLiteral("lbJobHistoryError"));
            label->setWordWrap(true);
            label->setAccessibleName(QStringLiteral("Job history error"));
            m_dock->setWidget(label);
        }
        retranslate();
        return;
    }
    m_page = new JobHistoryPage(&m_history);
    m_dock->setWidget(m_page);
}
