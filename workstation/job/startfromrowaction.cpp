#include "startfromrowaction.h"

#include "pathpreview.h"
#include "programfile.h"
#include "programpage.h"
#include "programtable.h"

#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Retranslates its text when the language changes.
class Button : public QPushButton
{
public:
    explicit Button(std::function<void()> retranslate) : m_retranslate(std::move(retranslate)) {}

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::LanguageChange)
            m_retranslate();
    }

private:
    std::function<void()> m_retranslate;
};
} // namespace

StartFromRowAction::StartFromRowAction(ProgramPage *page, QObject *parent) : QObject(parent), m_page(page)
{
    m_button = new Button([this] { retranslate(); });
    m_button->setObjectName(QStringLiteral("pbStartFromRow"));
    m_button->setAccessibleName(QStringLiteral("Program start from row"));
    retranslate();
    connect(m_button, &QPushButton::clicked, this, [this] { prepare(); });
}

StartFromRowAction::~StartFromRowAction()
{
    if (m_button && m_button->parent() == nullptr)
        delete m_button;
}

void StartFromRowAction::retranslate()
{
    m_button->setText(tr("Start From Row"));
    m_button->setToolTip(tr("Builds a program that takes the job up again at the current row: the settings in force, "
                            "a lift, a travel and a plunge, then the rest of the rows"));
}

bool StartFromRowAction::ask(const RestartFromRow::Plan &plan, const QString &path)
{
    if (m_confirm)
        return m_confirm(plan, path);
    const QString text = tr("Write %1 to take the program up again at row %2 (%3 rows of way back: lift to Z %4, "
                            "travel, plunge)? The original file is not changed.")
                             .arg(QFileInfo(path).fileName())
                             .arg(plan.fromRow + 1)
                             .arg(plan.reentryRows)
                             .arg(plan.travelHeight, 0, 'g', 6);
    return QMessageBox::question(m_button ? m_button->window() : nullptr, tr("Start From Row"), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool StartFromRowAction::prepare()
{
    ProgramTable *table = m_page->currentTable();
    if (table == nullptr || !table->program().isCompiled() || !table->program().hasDirectory()) {
        emit debugMessage(tr("Save and compile the program before starting it from a row"), Qt::red);
        return false;
    }
    const int row = table->currentIndex().row();
    if (row < 0) {
        emit debugMessage(tr("Choose the row to start from in the table"), Qt::red);
        return false;
    }
    RestartFromRow::Options options;
    for (int i = 0; m_page->tableAt(i) != nullptr; ++i) {
        if (m_page->tableAt(i) == table && m_page->previewAt(i))
            options.programStart = m_page->previewAt(i)->path().startPoint();
    }
    m_plan = RestartFromRow::plan(table->rows(), row, table->objectName(), options);
    if (!m_plan.isValid()) {
        emit debugMessage(tr("Cannot start %1 from row %2: %3").arg(table->objectName()).arg(row + 1).arg(m_plan.problem),
                          Qt::red);
        return false;
    }
    const QString dir = table->program().fileDir();
    const QString path = dir + QLatin1Char('/') + m_plan.name + QLatin1String(".trx");
    if (path == table->program().programPath() || !ask(m_plan, path))
        return false;
    QString error;
    if (!ProgramFile::write(path, m_plan.rows, &error)) {
        emit debugMessage(tr("Cannot write %1: %2").arg(path, error), Qt::red);
        return false;
    }
    m_page->openRows(m_plan.name, dir, m_plan.rows);
    m_page->compile();
    ProgramTable *derived = m_page->currentTable();
    if (derived == nullptr || derived->objectName() != m_plan.name || !derived->program().isCompiled())
        return false;
    emit debugMessage(tr("%1 written and compiled: it takes %2 up again at row %3; download and start it from its tab")
                          .arg(m_plan.name, table->objectName())
                          .arg(row + 1),
                      Qt::black);
    return true;
}
