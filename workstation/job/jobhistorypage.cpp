/*
 * Shows the filtered runs in a table with their count, and exports them to CSV on a worker thread.
 * Typing, a changed outcome or a call from outside all end in refresh(), which reloads the model
 * and the count with the same filter. exportTo() copies the database path and the filter for the
 * thread, which reports back through queued calls, so the widgets are touched on the page's own
 * thread. m_exporting stays set until the last of these calls has joined the thread.
 */
#include "jobhistorypage.h"

#include "jobhistorymodel.h"
#include "ui_jobhistorypage.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSqlError>
#include <QTimer>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

const JobHistory::Outcome kOutcomes[] = {JobHistory::Outcome::Running, JobHistory::Outcome::Finished,
                                         JobHistory::Outcome::Stopped, JobHistory::Outcome::Failed,
                                         JobHistory::Outcome::Interrupted};

} // namespace

JobHistoryPage::JobHistoryPage(JobHistory *history, QWidget *parent)
    : QWidget(parent), ui(new Ui::JobHistoryPage), m_history(history), m_model(new JobHistoryModel(this)),
      m_typing(new QTimer(this))
{
    ui->setupUi(this);
    fillOutcomes();
    ui->tvRuns->setModel(m_model);
    ui->tvRuns->verticalHeader()->hide();
    ui->tvRuns->horizontalHeader()->setStretchLastSection(true);
    ui->tvRuns->setColumnHidden(JobHistory::Checksum, true);
    m_typing->setSingleShot(true);
    m_typing->setInterval(200);
    // Each change of the text restarts the 200 ms timer, so the database is read once after a
    // pause: letters typed at 0, 100 and 150 ms give one refresh at about 350 ms.
    connect(ui->leFilter, &QLineEdit::textChanged, m_typing, qOverload<>(&QTimer::start));
    connect(m_typing, &QTimer::timeout, this, &JobHistoryPage::refresh);
    connect(ui->cbOutcome, qOverload<int>(&QComboBox::currentIndexChanged), this, &JobHistoryPage::refresh);
    connect(ui->pbExport, &QPushButton::clicked, this, &JobHistoryPage::exportClicked);
    refresh();
}

JobHistoryPage::~JobHistoryPage()
{
    // The thread uses this page, so it is told to stop and joined before ui goes; calls still
    // queued are dropped by Qt together with the page.
    cancelExport();
    if (m_export.joinable())
        m_export.join();
    delete ui;
}

void JobHistoryPage::fillOutcomes()
{
    const int current = ui->cbOutcome->currentIndex();
    // Clearing and refilling the box changes its index, which would otherwise reload the table on
    // the way.
    const QSignalBlocker block(ui->cbOutcome);
    ui->cbOutcome->clear();
    ui->cbOutcome->addItem(uiText("All"));
    for (const JobHistory::Outcome o : kOutcomes)
        ui->cbOutcome->addItem(JobHistory::outcomeText(o), int(o));
    // An empty box gives -1, which becomes 0, "All"; after a language change the earlier choice
    // stays selected.
    ui->cbOutcome->setCurrentIndex(std::max(0, current));
}

JobHistory::Filter JobHistoryPage::filter() const
{
    JobHistory::Filter f;
    f.text = ui->leFilter->text().trimmed();
    const int index = ui->cbOutcome->currentIndex();
    // Entry 0 is "All" and -1 means no selection; both accept every outcome. The other entries
    // carry their enum value as item data.
    f.anyOutcome = index <= 0;
    if (!f.anyOutcome)
        f.outcome = JobHistory::Outcome(ui->cbOutcome->itemData(index).toInt());
    return f;
}

void JobHistoryPage::setFilter(const JobHistory::Filter &filter)
{
    {
        // The signals are held back so that the two changes give one reading, made by the
        // refresh() below.
        const QSignalBlocker blockText(ui->leFilter);
        const QSignalBlocker blockOutcome(ui->cbOutcome);
        ui->leFilter->setText(filter.text);
        ui->cbOutcome->setCurrentIndex(filter.anyOutcome ? 0 : ui->cbOutcome->findData(int(filter.outcome)));
    }
    refresh();
}

void JobHistoryPage::refresh()
{
    // A reading made now already covers the typed text, so a pending timer would only repeat it.
    m_typing->stop();
    if (m_history == nullptr || !m_history->isOpen())
        return;
    const JobHistory::Filter f = filter();
    m_model->load(*m_history, f);
    m_matching = m_history->count(f);
    // Another program may hold the file locked for a moment.
    const QSqlError error = m_model->lastError();
    m_readError = error.isValid() ? (error.databaseText().isEmpty() ? error.text() : error.databaseText()) : QString();
    showCount();
}

void JobHistoryPage::showCount()
{
    ui->lbCount->setText(m_readError.isEmpty() ? uiText("Runs: %1").arg(m_matching)
                                               : uiText("The job history cannot be read now: %1").arg(m_readError));
}

QString JobHistoryPage::askExportPath()
{
    return QFileDialog::getSaveFileName(this, uiText("Export Job History"), QDir::homePath() + QStringLiteral("/jobs.csv"),
                                        uiText("CSV files (*.csv)"));
}

void JobHistoryPage::exportClicked()
{
    if (m_exporting) {
        cancelExport();
        return;
    }
    const QString path = askExportPath();
    if (!path.isEmpty())
        exportTo(path);
}

void JobHistoryPage::cancelExport()
{
    // This only asks: the page counts as exporting until the thread has returned and
    // exportFinished is emitted.
    if (m_cancelExport)
        m_cancelExport->store(true);
}

bool JobHistoryPage::exportTo(const QString &path)
{
    if (m_exporting || m_history == nullptr || !m_history->isOpen())
        return false;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier one is
    // joined first.
    if (m_export.joinable())
        m_export.join();
    m_exporting = true;
    m_cancelExport = std::make_shared<std::atomic<bool>>(false);
    ui->pbExport->setText(uiText("Cancel Export"));
    ui->pbExport->setAccessibleName(uiText("Cancel Export"));
    const QString database = m_history->path();
    const JobHistory::Filter f = filter();
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancelExport;
    m_export = std::thread([this, database, f, path, cancel] {
        QString error;
        const bool ok = JobHistory::exportCsv(database, f, path, &error, cancel.get(), [this](int rows) {
            QMetaObject::invokeMethod(
                this, [this, rows] { ui->lbCount->setText(uiText("Exporting: %1 runs written").arg(rows)); },
                Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this, ok, error, path] {
                // Posting this call is the last thing the thread does, so the join hardly holds up
                // the window.
                if (m_export.joinable())
                    m_export.join();
                m_exporting = false;
                ui->pbExport->setText(uiText("Export CSV..."));
                ui->pbExport->setAccessibleName(uiText("Export CSV"));
                // Puts the run count back in place of the progress text.
                showCount();
                emit exportFinished(ok, ok ? uiText("Job history exported to %1").arg(QDir::toNativeSeparators(path))
                                           : uiText("Job history not exported: %1").arg(error));
            },
            Qt::QueuedConnection);
    });
    return true;
}

void JobHistoryPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        fillOutcomes();
        showCount();
    }
}
