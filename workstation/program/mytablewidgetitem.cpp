#include "mytablewidgetitem.h"

#include "functiontable.h"
#include "mytablewidget.h"
#include "programmodel.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMyTableWidgetItem, "trx.mytablewidgetitem", QtWarningMsg)
#define TRACE qCDebug(lcMyTableWidgetItem).noquote() << QStringLiteral("[mytablewidgetitem:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

MyTableWidgetItem::MyTableWidgetItem() : QObject(nullptr), QTableWidgetItem(QTableWidgetItem::Type) {}

MyTableWidgetItem::~MyTableWidgetItem()
{
    delete m_chooser;
}

void MyTableWidgetItem::setFuncCode(uint16_t code)
{
    if (code == m_funcCode)
        return;
    m_funcCode = code;
    // Mirrored into the item's data so that the table sees the change.
    QTableWidgetItem::setData(MyTableWidget::FuncCodeRole, static_cast<int>(code));
}

void MyTableWidgetItem::showCodeName(uint16_t code)
{
    setText(FunctionTable::nameOfCode(code));
}

void MyTableWidgetItem::createChooser()
{
    m_chooser = new QComboBox;
    m_chooser->setWindowFlags(Qt::FramelessWindowHint);
    m_chooser->addItems(FunctionTable::chooserList());
    m_chooser->installEventFilter(this);
    QObject::connect(m_chooser, QOverload<int>::of(&QComboBox::activated), this,
                     &MyTableWidgetItem::itemChange);
}

void MyTableWidgetItem::showCombbox(const QRect &rect)
{
    if (m_chooser == nullptr)
        createChooser();
    {
        const QSignalBlocker blocker(m_chooser);
        m_chooser->setCurrentIndex(0);
    }
    if (m_chooser->isHidden()) {
        m_chooser->setGeometry(rect);
        m_chooser->show();
    }
    m_chooser->raise();
    m_chooser->activateWindow();
    m_chooser->setFocus(Qt::OtherFocusReason);
    TRACE << "chooser at" << rect;
}

void MyTableWidgetItem::itemChange(int index)
{
    if (m_chooser == nullptr)
        return;
    setText(m_chooser->itemText(index));
    uint16_t code = m_funcCode;
    if (FunctionTable::codeOfPosition(index, code))
        setFuncCode(code);
    m_chooser->hide();
    TRACE << "picked" << index << "code" << m_funcCode;
}

void MyTableWidgetItem::setData(int role, const QVariant &value)
{
    if (role == Qt::EditRole || role == Qt::DisplayRole) {
        // An editor closed without a change is no edit.
        if (value.toString() == text() && value.userType() == QMetaType::QString)
            return;
        const QString problem = ProgramModel::textProblem(value.toString());
        if (!problem.isEmpty()) {
            if (auto *table = qobject_cast<MyTableWidget *>(tableWidget()))
                table->reportRefusedText(this, problem);
            return;
        }
    }
    QTableWidgetItem::setData(role, value);
}

bool MyTableWidgetItem::event(QEvent *e)
{
    TRACE << "item event" << e->type();
    return false;
}

bool MyTableWidgetItem::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_chooser) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            m_chooser->hide();
            return true;
        }
        // Opening the chooser's own list takes the focus too; that is no
        // reason to close.
        if (e->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason) {
            m_chooser->hide();
        }
    }
    return false;
}
