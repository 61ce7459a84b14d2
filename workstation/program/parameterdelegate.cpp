/*
 * Paints, edits and explains the parameter cells of a program table. Painting and tooltips both go
 * through stateOf, which finds the row's function code and the cell's parameter and asks
 * ParameterHints what the pair means and whether the text fits; the editor asks for the
 * description alone. Nothing is kept between calls, so each one follows the function code the
 * model holds at that moment.
 */
#include "parameterdelegate.h"

#include "programmodel.h"
#include "parameterhints.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

// Column 0 holds the function, so columns 1 to 4 give param 0 to 3. On false, code is left
// untouched and param may be out of range.
bool paramOf(const QModelIndex &index, uint16_t &code, int &param)
{
    param = index.column() - 1;
    if (!index.isValid() || param < 0 || param >= ParameterHints::ParamCount)
        return false;
    code = static_cast<uint16_t>(index.sibling(index.row(), 0).data(ProgramModel::FuncCodeRole).toInt());
    return true;
}

} // namespace

ParameterDelegate::CellState ParameterDelegate::stateOf(const QModelIndex &index)
{
    // Returned as it stands for a cell that is no parameter, which is then drawn plainly.
    CellState state;
    uint16_t code = 0;
    int param = 0;
    if (!paramOf(index, code, param))
        return state;
    state.unused = ParameterHints::isUnused(code, param);
    state.problem = ParameterHints::problem(code, param, index.data().toString());
    state.tooltip = ParameterHints::describe(code, param);
    if (state.unused && code != 0)
        state.tooltip = QCoreApplication::translate("QObject", "unused by this function; the cell is not compiled");
    if (!state.problem.isEmpty())
        state.tooltip += QLatin1Char('\n') + state.problem;
    return state;
}

void ParameterDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base fills in the model's text, font and colours, so it has to run before the overrides
    // below.
    QStyledItemDelegate::initStyleOption(option, index);
    const CellState state = stateOf(index);
    if (state.unused) {
        option->backgroundBrush = QColor(236, 236, 236);
        option->palette.setColor(QPalette::Text, QColor(150, 150, 150));
        option->font.setItalic(true);
        if (option->text.isEmpty()) {
            option->text = QCoreApplication::translate("QObject", "unused");
            // The base sets this flag only for a cell with data; without it the style would not
            // draw the text.
            option->features |= QStyleOptionViewItem::HasDisplay;
        }
    } else if (!state.problem.isEmpty()) {
        option->backgroundBrush = QColor(255, 205, 205);
        option->palette.setColor(QPalette::Text, QColor(170, 0, 0));
    }
}

QWidget *ParameterDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    uint16_t code = 0;
    int param = 0;
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        if (paramOf(index, code, param)) {
            edit->setPlaceholderText(ParameterHints::describe(code, param));
            // The placeholder disappears once something is typed; the tooltip stays.
            edit->setToolTip(ParameterHints::describe(code, param));
        }
    }
    return editor;
}

bool ParameterDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event != nullptr && event->type() == QEvent::ToolTip) {
        const CellState state = stateOf(index);
        if (!state.tooltip.isEmpty()) {
            QToolTip::showText(event->globalPos(), state.tooltip, view, view->visualRect(index));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
