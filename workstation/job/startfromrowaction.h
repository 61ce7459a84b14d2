#ifndef STARTFROMROWACTION_H
#define STARTFROMROWACTION_H

#include "restartfromrow.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class ProgramPage;
#include <QPushButton>

// "Start from row" on the program page: RestartFromRow::plan on the current
// row of the current tab, then, once the operator confirms, the derived
// program is saved next to the original under the plan's name (the original
// file untouched), opened in a tab of its own and compiled; its preview shows
// the way back (lift, travel, plunge) before the rest of the rows. Download
// and Start stay the operator's own presses, on that tab.
class StartFromRowAction : public QObject
{
    Q_OBJECT
public:
    explicit StartFromRowAction(ProgramPage *page, QObject *parent = nullptr);
    ~StartFromRowAction() override;

    QPushButton *button() const { return m_button; }
    // The question asked before anything is written; tests answer it.
    using Confirm = std::function<bool(const RestartFromRow::Plan &plan, const QString &path)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // False with a message when there is no plan, the operator declined or
    // the file could not be written or compiled.
    bool prepare();
    const RestartFromRow::Plan &lastPlan() const { return m_plan; }

signals:
    void debugMessage(QString text, QColor color);

private:
    bool ask(const RestartFromRow::Plan &plan, const QString &path);
    void retranslate();

    ProgramPage *m_page;
    QPointer<QPushButton> m_button;
    Confirm m_confirm;
    RestartFromRow::Plan m_plan;
};

#endif
