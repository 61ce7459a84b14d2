#ifndef FLEETPAGE_H
#define FLEETPAGE_H

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class FleetFilter;
class FleetJobFeed;
class FleetModel;
class JobHistory;
class ProgramJobPanel;
class QTableView;
class TRX7150;

namespace Ui {
class FleetPage;
}

// Every connected controller at a glance: one row each (FleetModel), sorted
// by any column and filtered by text and state (FleetFilter). A double-click
// asks for the controller's view. "All Stop Selected" and "All Stop Every
// Controller" act at once, without a question: each controller gets the All
// Stop of its device view (program stop, then every axis), kept and sent
// first when a link that is down returns. The Print dock gets one line
// naming the controllers stopped and one naming those whose stop waits.
class FleetPage : public QWidget
{
    Q_OBJECT
public:
    explicit FleetPage(QWidget *parent = nullptr);
    ~FleetPage() override;

    void setRegistry(TRX7150 *registry);
    void setJobHistory(JobHistory *history);
    // The job cells of controller id follow this job panel while it lives.
    void watchJobPanel(int id, ProgramJobPanel *panel);

    FleetModel *model() const { return m_model; }
    FleetFilter *filter() const { return m_filter; }
    QTableView *table() const;
    // The controllers of the rows selected, in the order listed.
    QList<int> selectedIds() const;

public slots:
    void stopSelected();
    void stopAll();

signals:
    // The operator asked for the device view of controller id.
    void openRequested(int id);
    void debugMessage(QString text, QColor color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void stop(const QList<int> &ids);
    void updateCount();
    void updateButtons();

    Ui::FleetPage *ui;
    FleetModel *m_model;
    FleetFilter *m_filter;
    FleetJobFeed *m_feed;
};

#endif
