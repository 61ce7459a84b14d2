#ifndef JOBHISTORYPAGE_H
#define JOBHISTORYPAGE_H

#include "jobhistory.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

namespace Ui {
class JobHistoryPage;
}
class JobHistoryModel;
class QTimer;

// The job history as a page: the runs newest first, found by program or
// controller and by outcome, exported as CSV. The table reads the database
// lazily, so a long history opens at once; the export runs on a thread of
// its own with its own connection and can be cancelled.
class JobHistoryPage : public QWidget
{
    Q_OBJECT
public:
    // history must stay open while the page lives.
    explicit JobHistoryPage(JobHistory *history, QWidget *parent = nullptr);
    ~JobHistoryPage() override;

    // Reads the runs again (after a run started or ended).
    void refresh();
    JobHistory::Filter filter() const;
    void setFilter(const JobHistory::Filter &filter);
    // Runs that match the filter.
    int matchingRuns() const { return m_matching; }
    JobHistoryModel *model() const { return m_model; }

    // Exports the runs shown to path; false while an export runs.
    bool exportTo(const QString &path);
    bool isExporting() const { return m_exporting; }
    void cancelExport();

signals:
    void exportFinished(bool ok, const QString &message);

protected:
    void changeEvent(QEvent *event) override;
    // The file an export goes to; empty to give up (a dialog; tests replace it).
    virtual QString askExportPath();

private:
    void exportClicked();
    void fillOutcomes();
    void showCount();

    Ui::JobHistoryPage *ui;
    JobHistory *m_history;
    JobHistoryModel *m_model;
    QTimer *m_typing;
    int m_matching = 0;
    QString m_readError;   // why the last reading failed
    bool m_exporting = false;
    std::thread m_export;
    std::shared_ptr<std::atomic<bool>> m_cancelExport;
};

#endif
