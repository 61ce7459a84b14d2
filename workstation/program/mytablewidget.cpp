/*
 * Keeps a program's rows editable in a table, with undo. An edit is checked, pushed on the undo
 * stack as a TableEditCommand, and carried out on the cells by the apply methods, since pushing a
 * command runs it. The model's signals then lead to mirrorRows, which copies the changed cells
 * into m_program and emits contentChanged. Code that fills many cells sets m_quiet to hold this
 * mirroring back, and must bring m_program up to date itself afterwards.
 */
#include "mytablewidget.h"

#include <QEvent>

#include "functiondelegate.h"
#include "functiontable.h"
#include "mytablewidgetitem.h"
#include "parameterdelegate.h"
#include "parameterhints.h"
#include "rowclipboard.h"
#include "tableeditcommand.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QUndoStack>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMyTableWidget, "trx.mytablewidget", QtWarningMsg)
#define TRACE qCDebug(lcMyTableWidget).noquote() << QStringLiteral("[mytablewidget:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

QString ui(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Only marked for translation here; ui() looks them up at each use, so the headers can be renamed
// when the language changes. The context "QObject" has to match the one in ui().
const char *const kLabels[MyTableWidget::ColumnCount] = {
    QT_TRANSLATE_NOOP("QObject", "Func"),  QT_TRANSLATE_NOOP("QObject", "Para1"),
    QT_TRANSLATE_NOOP("QObject", "Para2"), QT_TRANSLATE_NOOP("QObject", "Para3"),
    QT_TRANSLATE_NOOP("QObject", "Para4"), QT_TRANSLATE_NOOP("QObject", "Remarks")};

} // namespace

MyTableWidget::MyTableWidget(const QString &name, QWidget *parent)
    : QTableWidget(parent), m_program(name), m_undo(new QUndoStack(this))
{
    setColumnCount(ColumnCount);
    setColumnWidth(0, 180);
    // Double-click, F2 or typing opens the cell's editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < ColumnCount; ++c) {
        auto *header = new QTableWidgetItem(ui(kLabels[c]));
        header->setTextAlignment(Qt::AlignHCenter);
        setHorizontalHeaderItem(c, header);
    }
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegateForColumn(0, new FunctionDelegate(this));
    auto *parameters = new ParameterDelegate(this);
    for (int c = 1; c <= ParameterHints::ParamCount; ++c)
        setItemDelegateForColumn(c, parameters);
    updateHeaders();

    // program() follows the cells.
    QAbstractItemModel *m = model();
    // Both setItem and a change to an item's data arrive here, so the apply methods need not
    // update m_program themselves.
    QObject::connect(m, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex &tl, const QModelIndex &br) {
                         if (tl.isValid() && br.isValid())
                             mirrorRows(tl.row(), br.row());
                     });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (m_quiet)
            return;
        // The program gets its new rows first, so that mirrorRows has rows to replace. For first 3
        // and last 4 the count is 2.
        m_program.insertRows(first, last - first + 1);
        mirrorRows(first, last);
    });
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_quiet)
            return;
        m_program.removeRows(first, last - first + 1);
        emit contentChanged(first);
    });
    // The headers depend on the row's function alone, so a move within one row leaves them as they
    // are.
    QObject::connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            updateHeaders();
    });

    // Commands: in the context menu and on their usual keys while the table
    // has the focus. The keys are taken in keyPressEvent rather than as
    // shortcuts, so that they act once, with or without an active window,
    // and never while a cell's editor has the keys.
    struct Command
    {
        const char *text;
        QList<QKeySequence> keys;
        void (MyTableWidget::*slot)();
    };
    auto setKeys = [](QAction *action, const QList<QKeySequence> &keys) {
        // keyPressEvent searches this property. The tab in the text below makes the menu show the
        // key in its shortcut column, although no shortcut is set.
        action->setProperty("keys", QVariant::fromValue(keys));
        if (!keys.isEmpty())
            action->setText(action->text() + QLatin1Char('\t') + keys.first().toString(QKeySequence::NativeText));
    };
    QAction *undo = m_undo->createUndoAction(this, ui("Undo"));
    setKeys(undo, QKeySequence::keyBindings(QKeySequence::Undo));
    QAction *redo = m_undo->createRedoAction(this, ui("Redo"));
    setKeys(redo, {QKeySequence(Qt::CTRL + Qt::Key_Y), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z)});
    addAction(undo);
    addAction(redo);
    // A null slot means the lambda below picks the work by the text, because pasteRows returns a
    // bool and removeRowsAt takes an argument. The texts are therefore also identifiers: rename
    // one here and in the lambda together. A null entry the lambda does not name ends up as a row
    // move.
    const Command commands[] = {
        {"Cut Rows", QKeySequence::keyBindings(QKeySequence::Cut), &MyTableWidget::cutRows},
        {"Copy Rows", QKeySequence::keyBindings(QKeySequence::Copy), &MyTableWidget::copyRows},
        {"Paste Rows", QKeySequence::keyBindings(QKeySequence::Paste), nullptr},
        {"Insert Rows", {QKeySequence(Qt::Key_Insert)}, &MyTableWidget::insertRowsBelow},
        {"Delete Rows", {QKeySequence(Qt::CTRL + Qt::Key_Delete)}, nullptr},
        {"Move Row Up", {QKeySequence(Qt::ALT + Qt::Key_Up)}, nullptr},
        {"Move Row Down", {QKeySequence(Qt::ALT + Qt::Key_Down)}, nullptr},
    };
    for (const Command &c : commands) {
        auto *action = new QAction(ui(c.text), this);
        setKeys(action, c.keys);
        const QString key = QLatin1String(c.text);
        // The key and slot are captured by value because the commands array is gone once the
        // constructor returns.
        QObject::connect(action, &QAction::triggered, this, [this, key, slot = c.slot]() {
            if (slot != nullptr) {
                (this->*slot)();
            } else if (key == QLatin1String("Paste Rows")) {
                pasteRows();
            } else if (key == QLatin1String("Delete Rows")) {
                removeRowsAt(selectedRowNumbers());
            } else {
                const int row = currentRow();
                const int delta = key == QLatin1String("Move Row Up") ? -1 : 1;
                // Moving the first row up or the last row down does nothing, nor does a move
                // without a current row.
                if (row >= 0 && row + delta >= 0 && row + delta < rowCount())
                    swapRows(row, row + delta);
            }
        });
        addAction(action);
    }
    // The menu is built from the widget's actions, the same list keyPressEvent goes through, so
    // addAction serves both.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

MyTableWidget::~MyTableWidget()
{
    // The commands refer to the table; they go first.
    m_undo->clear();
}

MyTableWidgetItem *MyTableWidget::newCell(int column)
{
    auto *cell = new MyTableWidgetItem;
    // The column must be set on the cell itself: the cell's setData uses it to tell a function
    // name from a plain text, and setCellText passes it on to the command.
    cell->setColumn(static_cast<uint16_t>(column));
    return cell;
}

// Reads the cells directly instead of m_program. Where a cell has no item, the field keeps its
// default value.
QVector<ProgramRow> MyTableWidget::rows() const
{
    const int n = rowCount();
    QVector<ProgramRow> result(n);
    for (int r = 0; r < n; ++r) {
        ProgramRow &row = result[r];
        if (auto *f = dynamic_cast<MyTableWidgetItem *>(item(r, 0)))
            row.code = f->funcCode();
        for (int c = 0; c < ProgramRow::TextCount; ++c) {
            if (const QTableWidgetItem *cell = item(r, c + 1))
                row.texts[c] = cell->text();
        }
    }
    return result;
}

// Brings m_program in line with the cells of rows first to last and announces the change once,
// from first on. Rows that turn out equal cause no signal, so repeated notices for the same cells
// cost little. The range is clamped: 3 to 9 in a table of five rows visits rows 3 and 4.
void MyTableWidget::mirrorRows(int first, int last)
{
    if (m_quiet)
        return;
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    bool changed = false;
    for (int r = first; r <= last; ++r) {
        ProgramRow row;
        if (auto *f = dynamic_cast<MyTableWidgetItem *>(item(r, 0)))
            row.code = f->funcCode();
        for (int c = 0; c < ProgramRow::TextCount; ++c) {
            if (const QTableWidgetItem *cell = item(r, c + 1))
                row.texts[c] = cell->text();
        }
        // replaceRow has to stay on the left of the ||. The other way round, the first changed row
        // would stop the rows after it from being copied.
        changed = m_program.replaceRow(r, row) || changed;
    }
    if (changed) {
        if (currentRow() >= first && currentRow() <= last)
            updateHeaders();
        emit contentChanged(first);
    }
}

// Puts the meaning of each parameter, for the current row's function, under its column label. The
// code comes from m_program, not from the cell, so after an edit this has to run once the row is
// mirrored. Without a current row the plain labels are shown.
void MyTableWidget::updateHeaders()
{
    const int row = currentRow();
    uint16_t code = 0;
    if (row >= 0 && row < m_program.rowCount())
        code = m_program.rows().at(row).code;
    for (int p = 0; p < ParameterHints::ParamCount; ++p) {
        QTableWidgetItem *header = horizontalHeaderItem(p + 1);
        if (header == nullptr)
            continue;
        const QString label = ui(kLabels[p + 1]);
        const QString meaning = row < 0 ? QString() : ParameterHints::describe(code, p);
        header->setText(meaning.isEmpty() ? label : label + QLatin1Char('\n') + meaning);
        header->setToolTip(meaning);
    }
}

// Replaces all cells of a row with new items; the table deletes the ones they displace. Nothing is
// recorded for undo. Each setItem signals a change, so unless m_quiet is set the row is mirrored
// cell by cell, with half-filled states in between.
void MyTableWidget::fillRow(int row, const ProgramRow &content)
{
    MyTableWidgetItem *f = newCell(0);
    f->setFuncCode(content.code);
    f->showCodeName(content.code);
    setItem(row, 0, f);
    for (int c = 0; c < ProgramRow::TextCount; ++c) {
        MyTableWidgetItem *cell = newCell(c + 1);
        // Taken as they stand, even a text the editor would refuse: saving
        // names it until it is mended, so nothing of a file is dropped.
        cell->setTextAsIs(content.texts[c]);
        setItem(row, c + 1, cell);
    }
}

// The cells are filled with mirroring off, and the program then takes all rows in one call. The
// undo stack is emptied because its commands hold row numbers and texts of the former content.
void MyTableWidget::loadRows(const QVector<ProgramRow> &rows)
{
    m_quiet = true;
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    setRowCount(0);
    setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        fillRow(r, rows.at(r));
    // The earlier setting is restored, not simply true, so a caller that had switched updates off
    // keeps them off.
    setUpdatesEnabled(updates);
    m_quiet = false;
    m_program.setRows(rows, false);
    m_undo->clear();
    updateHeaders();
    emit contentChanged(0);
    TRACE << objectName() << rows.size() << "rows";
}

// ---- Edits through the undo stack --------------------------------------------

void MyTableWidget::insertEmptyRows(int row, int count)
{
    if (count <= 0)
        return;
    insertRowsWithContent(row, QVector<ProgramRow>(count),
                          count == 1 ? ui("Insert Row") : ui("Insert %1 Rows").arg(count));
}

void MyTableWidget::insertRowsWithContent(int row, const QVector<ProgramRow> &rows, const QString &label)
{
    // A row equal to rowCount() is allowed and appends.
    if (rows.isEmpty() || row < 0 || row > rowCount())
        return;
    m_undo->push(TableEditCommand::insertRows(this, row, rows, label));
}

// Cleans the list before anything is recorded: in a table of six rows, 4, 1, 4, 9 becomes 1, 4. An
// empty result records no command.
void MyTableWidget::removeRowsAt(const QVector<int> &rows)
{
    QVector<int> sorted;
    for (int r : rows) {
        if (r >= 0 && r < rowCount())
            sorted.append(r);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty())
        return;
    // The contents are collected while the rows still exist; the command needs them to put the
    // rows back. They stand in the same order as the sorted numbers.
    QVector<ProgramRow> contents;
    contents.reserve(sorted.size());
    for (int r : qAsConst(sorted))
        contents.append(m_program.rows().at(r));
    const QString label = sorted.size() == 1 ? ui("Delete Row %1").arg(sorted.first() + 1)
                                             : ui("Delete %1 Rows").arg(sorted.size());
    m_undo->push(TableEditCommand::removeRows(this, sorted, contents, label));
}

// Only direct neighbours are accepted, so the step handed to the command is +1 or -1: a = 3 and b
// = 2 give -1.
void MyTableWidget::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rowCount() || b >= rowCount() || std::abs(a - b) != 1)
        return;
    m_undo->push(TableEditCommand::moveRow(this, a, b - a));
}

void MyTableWidget::setFunction(int row, uint16_t code)
{
    auto *f = dynamic_cast<MyTableWidgetItem *>(item(row, 0));
    if (f == nullptr)
        return;
    // Choosing the function a row has already is no edit, but the name is
    // shown again in case the cell's text was changed meanwhile.
    if (f->funcCode() == code) {
        f->showCodeName(code);
        return;
    }
    m_undo->push(TableEditCommand::function(this, row, f->funcCode(), code));
}

// The cell keeps its old text until the command runs, which is why item->text() still supplies the
// value to return to on undo. An item that is not in this table has row -1 and is ignored.
void MyTableWidget::setCellText(MyTableWidgetItem *item, const QString &text)
{
    const QString problem = ProgramModel::textProblem(text);
    if (!problem.isEmpty()) {
        reportRefusedText(item, problem);
        return;
    }
    const int r = row(item);
    if (r < 0)
        return;
    m_undo->push(TableEditCommand::text(this, r, item->column(), item->text(), text));
}

// A refused text leaves the cell's code and shown name untouched.
void MyTableWidget::setFunctionByText(MyTableWidgetItem *item, const QString &text)
{
    uint16_t code = 0;
    if (!FunctionTable::codeOfText(text, code)) {
        reportRefusedText(item, ui("\"%1\" names no function; type a part of a name or a code").arg(text));
        return;
    }
    const int r = row(item);
    if (r >= 0)
        setFunction(r, code);
}

// ---- What the commands do -----------------------------------------------------

void MyTableWidget::applyText(int row, int column, const QString &text)
{
    // setTextAsIs is essential here: setText on the cell would come back through setCellText and
    // push another command while this one is running.
    if (auto *cell = dynamic_cast<MyTableWidgetItem *>(item(row, column)))
        cell->setTextAsIs(text);
    // Going to the cell lets the user see where an undo or redo took effect.
    setCurrentCell(row, column);
}

void MyTableWidget::applyFunction(int row, uint16_t code)
{
    auto *f = dynamic_cast<MyTableWidgetItem *>(item(row, 0));
    if (f == nullptr)
        return;
    f->setFuncCode(code);
    f->showCodeName(code);
    // The parameter cells show what they mean for the new function.
    viewport()->update(visualRect(model()->index(row, 0)).united(visualRect(model()->index(row, ColumnCount - 1))));
    // When the row is already current, the current column is kept. Otherwise changing the row
    // refreshes the headers through currentCellChanged.
    if (currentRow() == row)
        updateHeaders();
    else
        setCurrentCell(row, 0);
}

void MyTableWidget::applyInsert(int at, const QVector<ProgramRow> &rows)
{
    // Read before the insertion, which can shift the current cell; without a current cell, -1
    // becomes column 0.
    const int column = std::max(currentColumn(), 0);
    // The rows must exist before fillRow, since setItem needs a valid row. The rowsInserted
    // handler has added them to m_program by the time this returns.
    model()->insertRows(at, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        fillRow(at + i, rows.at(i));
        // A new row shows an empty function cell, not "---".
        if (rows.at(i) == ProgramRow())
            static_cast<MyTableWidgetItem *>(item(at + i, 0))->setTextAsIs(QString());
    }
    setCurrentCell(at, column);
}

void MyTableWidget::applyRemove(int at, int count)
{
    const int column = std::max(currentColumn(), 0);
    model()->removeRows(at, count);
    if (rowCount() > 0)
        setCurrentCell(std::min(at, rowCount() - 1), column);
}

void MyTableWidget::applySwap(int a, int b)
{
    const int column = std::max(currentColumn(), 0);
    // Both rows are copied before either is overwritten. With m_quiet set, the state in which both
    // rows hold the same content never reaches m_program, and the swap is announced once.
    const ProgramRow rowA = m_program.rows().at(a);
    const ProgramRow rowB = m_program.rows().at(b);
    m_quiet = true;
    fillRow(a, rowB);
    fillRow(b, rowA);
    m_quiet = false;
    mirrorRows(std::min(a, b), std::max(a, b));
    // The current cell follows the content that was in row a.
    setCurrentCell(b, column);
}

// ---- Rows and the clipboard ------------------------------------------------------

QVector<int> MyTableWidget::selectedRowNumbers() const
{
    QVector<int> rows;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // Several selected cells of one row give its number several times: cells in rows 2, 2 and 1
    // become 1, 2.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty() && currentRow() >= 0)
        rows.append(currentRow());
    return rows;
}

// Gaps between the selected rows are not kept: rows 1 and 4 are copied as two consecutive rows.
// The clipboard takes ownership of the MIME data.
void MyTableWidget::copyRows()
{
    const QVector<int> numbers = selectedRowNumbers();
    if (numbers.isEmpty())
        return;
    QVector<ProgramRow> rows;
    rows.reserve(numbers.size());
    for (int r : numbers)
        rows.append(m_program.rows().at(r));
    QApplication::clipboard()->setMimeData(RowClipboard::toMime(rows));
}

void MyTableWidget::cutRows()
{
    // The numbers are taken once and the copy made before the removal, which changes both the rows
    // and the selection.
    const QVector<int> numbers = selectedRowNumbers();
    if (numbers.isEmpty())
        return;
    copyRows();
    removeRowsAt(numbers);
}

bool MyTableWidget::pasteRows()
{
    QVector<ProgramRow> rows;
    QString error;
    if (!RowClipboard::fromMime(QApplication::clipboard()->mimeData(), rows, &error)) {
        emit textRefused(currentItem(), error);
        return false;
    }
    // Clipboard content that was read but holds no rows counts as success and leaves no entry on
    // the undo stack.
    if (rows.isEmpty())
        return true;
    const int at = ProgramModel::insertPosition(currentRow(), rowCount());
    insertRowsWithContent(at, rows, rows.size() == 1 ? ui("Paste Row") : ui("Paste %1 Rows").arg(rows.size()));
    return true;
}

void MyTableWidget::insertRowsBelow()
{
    // With three rows selected, three rows are inserted as a single undo step. In an empty table
    // the count is 0 and is raised to 1.
    const int count = std::max(1, int(selectedRowNumbers().size()));
    insertEmptyRows(ProgramModel::insertPosition(currentRow(), rowCount()), count);
}

void MyTableWidget::reportRefusedText(MyTableWidgetItem *item, const QString &hint)
{
    emit textRefused(item, hint);
}

void MyTableWidget::keyPressEvent(QKeyEvent *event)
{
    // The keys of the commands; the view's own copy of a single cell gives
    // way to copying rows.
    const QKeySequence pressed(int(event->modifiers() & ~Qt::KeypadModifier) | event->key());
    const QList<QAction *> commands = actions();
    for (QAction *action : commands) {
        if (action->property("keys").value<QList<QKeySequence>>().contains(pressed)) {
            // The key is consumed even when its action is disabled, for instance Undo with nothing
            // to undo, so it cannot go on to the view and act as ordinary input.
            if (action->isEnabled())
                action->trigger();
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void MyTableWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class goes first, so an editor may already be open when itemInfo is emitted.
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QTableWidgetItem *current = currentItem();
    if (current == nullptr)
        return;
    TRACE << "double click" << current->row() << current->column();
    emit itemInfo(current, event->globalPos());
}

void MyTableWidget::changeEvent(QEvent *event)
{
    QTableWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    for (int c = 0; c < ColumnCount; ++c) {
        if (QTableWidgetItem *header = horizontalHeaderItem(c))
            header->setText(ui(kLabels[c]));
    }
}
