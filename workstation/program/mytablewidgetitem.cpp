/*
 * Turns texts set on a table cell into edits of the program. setData hands them to the owning
 * table, which checks and records them; the result comes back through setFuncCode and setTextAsIs,
 * which write to the base class directly.
 */
#include "mytablewidgetitem.h"

#include "functiontable.h"
#include "mytablewidget.h"

#include <QEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMyTableWidgetItem, "trx.mytablewidgetitem", QtWarningMsg)
#define TRACE qCDebug(lcMyTableWidgetItem).noquote() << QStringLiteral("[mytablewidgetitem:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

MyTableWidgetItem::MyTableWidgetItem() : QObject(nullptr), QTableWidgetItem(QTableWidgetItem::Type) {}

MyTableWidgetItem::~MyTableWidgetItem() = default;

void MyTableWidgetItem::setFuncCode(uint16_t code)
{
    if (code == m_funcCode)
        return;
    // Stored before the data is set, because that signals the table, whose mirrorRows reads
    // funcCode() straight away.
    m_funcCode = code;
    // Mirrored into the item's data so that the table sees the change.
    QTableWidgetItem::setData(MyTableWidget::FuncCodeRole, static_cast<int>(code));
}

void MyTableWidgetItem::showCodeName(uint16_t code)
{
    setTextAsIs(FunctionTable::nameOfCode(code));
}

void MyTableWidgetItem::setTextAsIs(const QString &text)
{
    // Calling the base class skips the override below, which would make this an edit.
    QTableWidgetItem::setData(Qt::DisplayRole, text);
}

void MyTableWidgetItem::setData(int role, const QVariant &value)
{
    if (role != Qt::EditRole && role != Qt::DisplayRole) {
        QTableWidgetItem::setData(role, value);
        return;
    }
    auto *table = qobject_cast<MyTableWidget *>(tableWidget());
    if (table == nullptr) {
        QTableWidgetItem::setData(role, value);
        return;
    }
    const QString text = value.toString();
    // Passed on even when unchanged, so that the table can show the function's name again.
    if (m_column == 0) {
        table->setFunctionByText(this, text);
        return;
    }
    // An editor closed without a change is no edit.
    if (text == this->text())
        return;
    table->setCellText(this, text);
}

bool MyTableWidgetItem::event(QEvent *e)
{
    TRACE << "item event" << e->type();
    return false;
}
