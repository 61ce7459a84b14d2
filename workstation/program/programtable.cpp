/*
 * Shows one program's rows in a table and turns what the user does there into undoable commands.
 * An edit method such as setFunction or removeRowsAt checks its arguments, records what undoing
 * needs and pushes a TableEditCommand; pushing runs the command at once, and the apply methods are
 * where the model changes and the current cell moves. Model signals then become contentChanged, so
 * an edit, an undo and a load are announced alike. Texts from cell editors come back through the
 * model's edit handler into the same path. Keys and the context menu share one set of actions.
 */
#include "programtable.h"

#include "functiondelegate.h"
#include "functiontable.h"
#include "parameterdelegate.h"
#include "parameterhints.h"
#include "rowclipboard.h"
#include "tableeditcommand.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QUndoStack>

#include <algorithm>

// The category lets only warnings and worse through by default; until debug is enabled for it, a
// TRACE line does not even build its text.
Q_LOGGING_CATEGORY(lcProgramTable, "trx.programtable", QtWarningMsg)
#define TRACE qCDebug(lcProgramTable).noquote() << QStringLiteral("[programtable:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

QString ui(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

ProgramTable::ProgramTable(const QString &name, QWidget *parent)
    : QTableView(parent), m_program(new ProgramModel(name, this)), m_undo(new QUndoStack(this))
{
    setObjectName(name);
    setModel(m_program);
    setColumnWidth(0, 180);
    // Double-click, F2 or typing opens the cell's editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setStretchLastSection(true);
    // Rows of one height: the view never measures a million rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setWordWrap(false);
    setItemDelegateForColumn(0, new FunctionDelegate(this));
    // One delegate serves every parameter column. The table is its parent because a view does not
    // take ownership of its delegates.
    auto *parameters = new ParameterDelegate(this);
    for (int c = 1; c <= ParameterHints::ParamCount; ++c)
        setItemDelegateForColumn(c, parameters);

    // Texts typed into cells become commands on the undo stack.
    m_program->setEditHandler([this](int row, int column, const QString &text) {
        // Column 0 goes on unchecked, since setFunction drops a code the row already has. Other
        // texts are compared here, before setCellText tests them, so closing an editor without a
        // change is never refused. Text indexes are one less than columns: column 3 is text 2.
        if (column == 0)
            setFunctionByText(row, text);
        else if (text != m_program->textAt(row, column - 1))
            setCellText(row, column, text);
    });
    QObject::connect(m_program, &ProgramModel::textRefused, this, &ProgramTable::textRefused);
    QObject::connect(m_program, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex &tl) { emit contentChanged(tl.row()); });
    QObject::connect(m_program, &QAbstractItemModel::rowsInserted, this,
                     [this](const QModelIndex &, int first) { emit contentChanged(first); });
    QObject::connect(m_program, &QAbstractItemModel::rowsRemoved, this,
                     [this](const QModelIndex &, int first) { emit contentChanged(first); });
    // A reset does not say which rows changed, so everything from row 0 on counts as changed.
    QObject::connect(m_program, &QAbstractItemModel::modelReset, this, [this]() { emit contentChanged(0); });

    // Commands: in the context menu and on their usual keys while the table
    // has the focus. The keys are taken in keyPressEvent rather than as
    // shortcuts, so that they act once, with or without an active window,
    // and never while a cell's editor has the keys.
    struct Command
    {
        // Both the source of the translated label and the untranslated key that the triggered
        // handler compares, so the two places must be changed together.
        const char *text;
        QList<QKeySequence> keys;
        // Null for commands that need arguments or return a value, as pasteRows does; the handler
        // picks those by their text.
        void (ProgramTable::*slot)();
    };
    auto setKeys = [](QAction *action, const QList<QKeySequence> &keys) {
        // keyPressEvent finds an action by this property; no QAction shortcut is set, so Qt's own
        // shortcut handling stays out of it.
        action->setProperty("keys", QVariant::fromValue(keys));
        if (!keys.isEmpty())
            action->setText(action->text() + QLatin1Char('\t') + keys.first().toString(QKeySequence::NativeText));
    };
    // The stack enables and disables these two actions itself as steps become available, and
    // keyPressEvent respects that state.
    QAction *undo = m_undo->createUndoAction(this, ui("Undo"));
    setKeys(undo, QKeySequence::keyBindings(QKeySequence::Undo));
    QAction *redo = m_undo->createRedoAction(this, ui("Redo"));
    setKeys(redo, {QKeySequence(Qt::CTRL + Qt::Key_Y), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z)});
    addAction(undo);
    addAction(redo);
    const Command commands[] = {
        {"Cut Rows", QKeySequence::keyBindings(QKeySequence::Cut), &ProgramTable::cutRows},
        {"Copy Rows", QKeySequence::keyBindings(QKeySequence::Copy), &ProgramTable::copyRows},
        {"Paste Rows", QKeySequence::keyBindings(QKeySequence::Paste), nullptr},
        {"Insert Rows", {QKeySequence(Qt::Key_Insert)}, &ProgramTable::insertRowsBelow},
        {"Delete Rows", {QKeySequence(Qt::CTRL + Qt::Key_Delete)}, nullptr},
        {"Move Row Up", {QKeySequence(Qt::ALT + Qt::Key_Up)}, nullptr},
        {"Move Row Down", {QKeySequence(Qt::ALT + Qt::Key_Down)}, nullptr},
    };
    for (const Command &c : commands) {
        auto *action = new QAction(ui(c.text), this);
        setKeys(action, c.keys);
        const QString key = QLatin1String(c.text);
        // The key and the slot are captured by value: the commands array ends with the
        // constructor, while the actions live on.
        QObject::connect(action, &QAction::triggered, this, [this, key, slot = c.slot]() {
            if (slot != nullptr) {
                (this->*slot)();
            } else if (key == QLatin1String("Paste Rows")) {
                pasteRows();
            } else if (key == QLatin1String("Delete Rows")) {
                removeRowsAt(selectedRowNumbers());
            } else {
                // Moves the current row only, however many are selected. At the first row "up"
                // would give -1 and at the last row "down" would give rowCount(); both do nothing.
                const int row = currentRow();
                const int delta = key == QLatin1String("Move Row Up") ? -1 : 1;
                if (row >= 0 && row + delta >= 0 && row + delta < rowCount())
                    swapRows(row, row + delta);
            }
        });
        // Adding the action to the widget serves two ends: the context menu is made from this
        // list, and keyPressEvent searches it.
        addAction(action);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

ProgramTable::~ProgramTable()
{
    // The commands refer to the table; they go first.
    m_undo->clear();
}

int ProgramTable::currentRow() const
{
    // -1 when there is no current cell, as for any invalid index; currentColumn does the same.
    return currentIndex().row();
}

int ProgramTable::currentColumn() const
{
    return currentIndex().column();
}

void ProgramTable::setCurrentCell(int row, int column)
{
    if (row < 0 || column < 0) {
        // NoUpdate takes away the current cell but leaves the selection as it is.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentIndex(m_program->index(row, column));
}

QString ProgramTable::cellText(int row, int column) const
{
    return m_program->index(row, column).data(Qt::DisplayRole).toString();
}

uint16_t ProgramTable::functionCode(int row) const
{
    // A row outside the table gives 0, so the result of currentRow() can be passed without a
    // check.
    return row >= 0 && row < rowCount() ? m_program->codeAt(row) : 0;
}

void ProgramTable::editCell(int row, int column)
{
    const QModelIndex index = m_program->index(row, column);
    if (index.isValid())
        edit(index);
}

// The header row is set before the signal goes out, so receivers find the headers already
// describing the new row. Moving within a row emits nothing; losing the current cell emits -1.
void ProgramTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    m_program->setHeaderRow(current.row());
    if (current.row() != previous.row())
        emit currentRowChanged(current.row());
}

void ProgramTable::loadRows(const QVector<ProgramRow> &rows)
{
    // The model keeps its present directory. The history has to go as well, because old commands
    // hold row numbers and contents of the program just replaced.
    m_program->adoptOpened(m_program->fileDir(), rows);
    resetHistory();
    TRACE << objectName() << rows.size() << "rows";
}

void ProgramTable::resetHistory()
{
    m_undo->clear();
    m_undo->setClean();
}

// ---- Edits through the undo stack --------------------------------------------

void ProgramTable::insertEmptyRows(int row, int count)
{
    if (count <= 0)
        return;
    insertRowsWithContent(row, QVector<ProgramRow>(count),
                          count == 1 ? ui("Insert Row") : ui("Insert %1 Rows").arg(count));
}

void ProgramTable::insertRowsWithContent(int row, const QVector<ProgramRow> &rows, const QString &label)
{
    // row may equal rowCount(), which appends; anything beyond that is ignored without a report.
    if (rows.isEmpty() || row < 0 || row > rowCount())
        return;
    m_undo->push(TableEditCommand::insertRows(this, row, rows, label));
}

void ProgramTable::removeRowsAt(const QVector<int> &rows)
{
    // Cleans the list first: with 10 rows, {5, 2, 5, 99} becomes {2, 5}. If nothing is left, no
    // empty step lands on the undo stack.
    QVector<int> sorted;
    for (int r : rows) {
        if (r >= 0 && r < rowCount())
            sorted.append(r);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty())
        return;
    QVector<ProgramRow> contents;
    QVector<bool> fresh;
    contents.reserve(sorted.size());
    fresh.reserve(sorted.size());
    for (int r : qAsConst(sorted)) {
        // Entry i of contents and of fresh belongs to sorted[i]. Both are read before the push,
        // because pushing removes the rows at once.
        contents.append(m_program->rowAt(r));
        fresh.append(m_program->isFreshRow(r));
    }
    const QString label = sorted.size() == 1 ? ui("Delete Row %1").arg(sorted.first() + 1)
                                             : ui("Delete %1 Rows").arg(sorted.size());
    m_undo->push(TableEditCommand::removeRows(this, sorted, contents, fresh, label));
}

void ProgramTable::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rowCount() || b >= rowCount() || std::abs(a - b) != 1)
        return;
    // The command gets the row and an offset, not two rows: a = 4 and b = 3 become row 4 moved by
    // -1.
    m_undo->push(TableEditCommand::moveRow(this, a, b - a));
}

void ProgramTable::setFunction(int row, uint16_t code)
{
    if (row < 0 || row >= rowCount())
        return;
    // Choosing the function a row has already is no edit.
    if (m_program->codeAt(row) == code)
        return;
    m_undo->push(TableEditCommand::function(this, row, m_program->codeAt(row), code));
}

void ProgramTable::setCellText(int row, int column, const QString &text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return;
    if (column == 0) {
        setFunctionByText(row, text);
        return;
    }
    // The text is tested before it is compared, so an unstorable text is reported even if the cell
    // already holds it. An unchanged storable text leaves no undo step.
    const QString problem = ProgramModel::textProblem(text);
    if (!problem.isEmpty()) {
        emit textRefused(row, column, problem);
        return;
    }
    const QString before = m_program->textAt(row, column - 1);
    if (before == text)
        return;
    m_undo->push(TableEditCommand::text(this, row, column, before, text));
}

void ProgramTable::setFunctionByText(int row, const QString &text)
{
    uint16_t code = 0;
    if (!FunctionTable::codeOfText(text, code)) {
        // The row keeps its function when the text matches none; the signal is the only trace of
        // the attempt.
        emit textRefused(row, 0, ui("\"%1\" names no function; type a part of a name or a code").arg(text));
        return;
    }
    setFunction(row, code);
}

// ---- What the commands do -----------------------------------------------------

void ProgramTable::applyText(int row, int column, const QString &text)
{
    // The apply methods change the model without recording anything. Calling one outside a command
    // would leave the row numbers and contents held by the stack out of step with the table.
    m_program->setCellText(row, column, text);
    setCurrentCell(row, column);
}

void ProgramTable::applyFunction(int row, uint16_t code)
{
    m_program->setFunction(row, code);
    // If the row is current already, the column stays where the user has it; otherwise the
    // function cell becomes current.
    if (currentRow() != row)
        setCurrentCell(row, 0);
}

void ProgramTable::applyInsert(int at, const QVector<ProgramRow> &rows, const QVector<bool> *fresh)
{
    // The column is read before the model changes, since that can move the current cell; max turns
    // the -1 of "no current cell" into column 0.
    const int column = std::max(currentColumn(), 0);
    m_program->insertRowsWithContent(at, rows, fresh);
    setCurrentCell(at, column);
}

void ProgramTable::applyRemove(int at, int count)
{
    const int column = std::max(currentColumn(), 0);
    // Afterwards the row that followed the removed ones has number at. If the end was removed
    // there is none: taking rows 8 and 9 out of 10 leaves 8 rows, and min(8, 7) makes row 7
    // current.
    m_program->removeRows(at, count);
    if (rowCount() > 0)
        setCurrentCell(std::min(at, rowCount() - 1), column);
}

void ProgramTable::applySwap(int a, int b)
{
    const int column = std::max(currentColumn(), 0);
    m_program->swapRows(a, b);
    // The current cell goes along to b, so repeating a move carries the same row further.
    setCurrentCell(b, column);
}

// ---- Rows and the clipboard ------------------------------------------------------

void ProgramTable::selectCells(int top, int left, int bottom, int right)
{
    selectionModel()->select(QItemSelection(m_program->index(top, left), m_program->index(bottom, right)),
                             QItemSelectionModel::Select);
}

QVector<int> ProgramTable::selectedRowNumbers() const
{
    QVector<int> rows;
    if (selectionModel() != nullptr) {
        // Ranges, not indexes: a selection of a million rows stays cheap.
        const QItemSelection selection = selectionModel()->selection();
        // Several ranges can touch one row: cells selected in rows 3, 1 and 3 give {3, 1, 3},
        // which sorting and unique reduce to {1, 3}.
        for (const QItemSelectionRange &range : selection) {
            for (int r = range.top(); r <= range.bottom(); ++r)
                rows.append(r);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The fallback lets the row commands work without a selection; the list is empty only if there
    // is no current row either.
    if (rows.isEmpty() && currentRow() >= 0)
        rows.append(currentRow());
    return rows;
}

void ProgramTable::copyRows()
{
    const QVector<int> numbers = selectedRowNumbers();
    if (numbers.isEmpty())
        return;
    QVector<ProgramRow> rows;
    rows.reserve(numbers.size());
    for (int r : numbers)
        rows.append(m_program->rowAt(r));
    // The clipboard takes ownership of the data. Rows picked with gaps between them are stored as
    // one block and paste that way.
    QApplication::clipboard()->setMimeData(RowClipboard::toMime(rows));
}

void ProgramTable::cutRows()
{
    const QVector<int> numbers = selectedRowNumbers();
    if (numbers.isEmpty())
        return;
    // Copying has to come first, while the rows still exist. Undoing a cut brings the rows back
    // but does not touch the clipboard.
    copyRows();
    removeRowsAt(numbers);
}

bool ProgramTable::pasteRows()
{
    QVector<ProgramRow> rows;
    QString error;
    if (!RowClipboard::fromMime(QApplication::clipboard()->mimeData(), rows, &error)) {
        emit textRefused(currentRow(), currentColumn(), error);
        return false;
    }
    // Valid content without rows counts as success, and no undo step is made.
    if (rows.isEmpty())
        return true;
    const int at = ProgramModel::insertPosition(currentRow(), rowCount());
    insertRowsWithContent(at, rows, rows.size() == 1 ? ui("Paste Row") : ui("Paste %1 Rows").arg(rows.size()));
    return true;
}

void ProgramTable::insertRowsBelow()
{
    // Without any selected or current row, as in an empty table, one row is still inserted.
    const int count = std::max(1, int(selectedRowNumbers().size()));
    insertEmptyRows(ProgramModel::insertPosition(currentRow(), rowCount()), count);
}

// The keypad flag is masked out so that, for example, Alt+Up from the keypad matches the same
// command as the ordinary arrow key.
void ProgramTable::keyPressEvent(QKeyEvent *event)
{
    // The keys of the commands; the view's own copy of a single cell gives
    // way to copying rows.
    const QKeySequence pressed(int(event->modifiers() & ~Qt::KeypadModifier) | event->key());
    const QList<QAction *> commands = actions();
    for (QAction *action : commands) {
        if (action->property("keys").value<QList<QKeySequence>>().contains(pressed)) {
            // The key of a disabled command is swallowed too: Ctrl+Z with nothing to undo does not
            // fall through to the view.
            if (action->isEnabled())
                action->trigger();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void ProgramTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The view acts first, so an editor that the double click opens is already there when
    // cellDoubleClicked goes out.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    TRACE << "double click" << current.row() << current.column();
    emit cellDoubleClicked(current.row(), current.column(), event->globalPos());
}

void ProgramTable::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Emitted on the model's behalf: the header view then asks for all column titles again and
    // gets them in the new language.
    if (event->type() == QEvent::LanguageChange)
        emit m_program->headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
