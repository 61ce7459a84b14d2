#ifndef STARTFROMROWACTION_H
#define STARTFROMROWACTION_H

#include "restartfromrow.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

class ControllerSession;
class PathPreview;
class ProgramJobPanel;
class ProgramPage;
class ProgramTable;


// "Start from row" on the program page: RestartFromRow::plan on the current
// row of the current tab; the tab's preview shows the way back (lift,
// travel, plunge) in its own colour while the operator is asked. Nothing is
// written or sent before the operator confirms. Then the derived program is
// saved next to the original under the plan's name (the original file
// untouched), opened in a tab of its own and compiled, and, when the job
// panel has a connected controller, downloaded through the page (progress
// and Cancel in a small window) and, once the controller lists it, started
// through the job panel, which watches the run. A Cancel or a stop (the
// page's Stop, an all-stop) during the download ends the transfer and
// nothing is started; every failure is said in words.
class StartFromRowAction : public QObject
{
    Q_OBJECT
public:
    enum class Stage { Idle, Downloading, Listing };

    explicit StartFromRowAction(ProgramPage *page, QObject *parent = nullptr);
    ~StartFromRowAction() override;

    QPushButton *button() const { return m_button; }
    // The question asked before anything is written; tests answer it.
    using Confirm = std::function<bool(const RestartFromRow::Plan &plan, const QString &path)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // The session and the start come from the job panel of the same page
    // (found among the action's siblings when not set).
    void setJobPanel(ProgramJobPanel *panel) { m_panel = panel; }
    // How long the controller may take to list the program downloaded.
    void setListTimeoutMs(int ms) { m_listTimeout.setInterval(ms); }

    // False with a message when there is no plan, the operator declined or
    // the file could not be written or compiled; true once the derived
    // program is compiled (its download and start then follow on their own
    // when a controller is connected; finished() tells how they went).
    bool prepare();
    const RestartFromRow::Plan &lastPlan() const { return m_plan; }
    Stage stage() const { return m_stage; }
    // Ends a download under way (nothing is started).
    void cancel();
    QProgressDialog *progress() const { return m_progress; }

signals:
    void debugMessage(QString text, QColor color);
    // The derived program's download and start are over: started or not.
    void finished(bool started);

private:
    bool ask(const RestartFromRow::Plan &plan, const QString &path, bool willStart);
    void retranslate();
    ProgramJobPanel *jobPanel();
    void launch(ProgramTable *derived);
    void transferProgress(qint64 sent, qint64 total);
    void transferFinished(int type, int code, bool cancelled);
    void stopAsked();
    void listed(const QStringList &names);
    // Empty when the controller stands as it stood when the operator
    // confirmed the way back (idle, the axes where they were); else why not.
    QString machineUnlikeConfirmed() const;
    void end(bool started, const QString &text, const QColor &color);

    ProgramPage *m_page;
    QPointer<QPushButton> m_button;
    QPointer<ProgramJobPanel> m_panel;
    Confirm m_confirm;
    RestartFromRow::Plan m_plan;
    QString m_original;                  // the program taken up again
    Stage m_stage = Stage::Idle;
    bool m_stopAsked = false;
    QPointer<ControllerSession> m_session;
    QPointer<ProgramTable> m_derived;
    QString m_stored;                    // "<derived name>.elo"
    QObject *m_run = nullptr;            // holds the connections of one download and start
    QPointer<QProgressDialog> m_progress;
    QTimer m_listTimeout;
    bool m_linkDropped = false;          // the link was down during the download
    bool m_hasFrom = false;              // where the tool stood when the way back was confirmed
    JobPath::Point m_from{};
};

#endif
