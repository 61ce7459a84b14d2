/*
 * Edits a function cell with an editable combo box whose entries come from the function table. The
 * view has the editor created, filled from the model's function code, and finally written back as
 * text. Two routes finish an edit: picking from a list goes through a deferred commit, while keys
 * and focus loss go through the event filter. Both emit commitData before closeEditor, because the
 * commit still has to read the editor.
 */
#include "functiondelegate.h"

#include "functiontable.h"
#include "programmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// The event filter sits on both the combo box and its line edit; this maps either one back to the
// combo box. A line edit with some other parent gives nullptr.
QComboBox *chooserOf(QObject *object)
{
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo;
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return qobject_cast<QComboBox *>(edit->parentWidget());
    return nullptr;
}

// A widget counts as within itself. A null widget, as when no widget of the application has the
// focus, is within nothing.
bool isWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == ancestor)
            return true;
    }
    return false;
}

} // namespace

QWidget *FunctionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    auto *chooser = new QComboBox(parent);
    chooser->setObjectName(QStringLiteral("functionChooser"));
    chooser->setEditable(true);
    chooser->setInsertPolicy(QComboBox::NoInsert);
    chooser->setMaxVisibleItems(FunctionTable::ChooserCount);
    for (int i = 0; i < FunctionTable::ChooserCount; ++i) {
        uint16_t code = 0;
        // The loop stays inside the table's range, so the result needs no check. Entry order
        // equals chooser position, which setEditorData() relies on when it sets the current index.
        FunctionTable::codeOfPosition(i, code);
        chooser->addItem(FunctionTable::labelOfPosition(i), int(code));
    }
    QCompleter *completer = chooser->completer();
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the label, so typing "515" or "arc" finds entries that begin with other
    // text.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // Lets the list grow wider than the cell, so that the long labels with their codes stay
    // readable.
    chooser->view()->setMinimumWidth(chooser->view()->sizeHintForColumn(0) + 24);
    // Taking a function from either list (Return, Enter, Tab or a click)
    // takes it into the cell, as Enter on the typed text does.
    auto *self = const_cast<FunctionDelegate *>(this);
    // The zero timer lets the combo box and completer finish handling the signal before the editor
    // is committed and closed. With the chooser as its context, the call is dropped if the editor
    // is destroyed first.
    auto take = [self, chooser]() {
        QTimer::singleShot(0, chooser, [self, chooser]() {
            emit self->commitData(chooser);
            emit self->closeEditor(chooser, QAbstractItemDelegate::SubmitModelCache);
        });
    };
    QObject::connect(completer, QOverload<const QString &>::of(&QCompleter::activated), chooser, take);
    QObject::connect(chooser, QOverload<int>::of(&QComboBox::activated), chooser, take);
    chooser->installEventFilter(const_cast<FunctionDelegate *>(this));
    chooser->lineEdit()->installEventFilter(const_cast<FunctionDelegate *>(this));
    return chooser;
}

void FunctionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *chooser = qobject_cast<QComboBox *>(editor);
    if (chooser == nullptr)
        return;
    const uint16_t code = static_cast<uint16_t>(index.data(ProgramModel::FuncCodeRole).toInt());
    const int position = FunctionTable::positionOfCode(code);
    // This puts the full label into the line edit, so the edit text must be set after it: "Set
    // Line Para" then replaces "Set Line Para (0x101, 257)". A code the chooser does not offer has
    // position -1, and the cell's own text is shown instead.
    chooser->setCurrentIndex(position);
    chooser->setEditText(position >= 0 ? FunctionTable::nameOfCode(code) : index.data().toString());
    // A key that opened the editor replaces the name.
    chooser->lineEdit()->selectAll();
}

// Hands over the text and not the current entry's stored code, since typing does not move the
// current index until an entry is chosen.
void FunctionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *chooser = qobject_cast<QComboBox *>(editor);
    if (chooser == nullptr)
        return;
    // The cell takes the text and finds the function it names.
    model->setData(index, chooser->currentText(), Qt::EditRole);
}

void FunctionDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool FunctionDelegate::eventFilter(QObject *object, QEvent *event)
{
    QComboBox *chooser = chooserOf(object);
    if (chooser == nullptr)
        return QStyledItemDelegate::eventFilter(object, event);
    // Either the combo box's own drop-down or the completer's popup may be open, and the completer
    // may not have a popup to ask.
    const bool listOpen = chooser->view()->isVisible()
                          || (chooser->completer() && chooser->completer()->popup()
                              && chooser->completer()->popup()->isVisible());
    switch (event->type()) {
    case QEvent::KeyPress: {
        // An open list needs Return, Tab and Escape for itself; a choice made there arrives
        // through the activated signals.
        if (listOpen)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit commitData(chooser);
            emit closeEditor(chooser, key == Qt::Key_Tab       ? QAbstractItemDelegate::EditNextItem
                                      : key == Qt::Key_Backtab ? QAbstractItemDelegate::EditPreviousItem
                                                               : QAbstractItemDelegate::SubmitModelCache);
            // Consumes the key, so neither the combo box nor the view acts on it a second time.
            return true;
        case Qt::Key_Escape:
            emit closeEditor(chooser, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            return false;
        }
    }
    case QEvent::FocusOut: {
        // The chooser's own lists take the focus for a while; anything else
        // closes it without a change.
        if (listOpen || isWithin(QApplication::focusWidget(), chooser))
            return false;
        if (QWidget *popup = QApplication::activePopupWidget()) {
            // The drop-down view sits inside a container window, so its window() is compared; the
            // completer's popup is compared directly.
            if (popup == chooser->view()->window()
                || (chooser->completer() && popup == chooser->completer()->popup()))
                return false;
        }
        emit closeEditor(chooser, QAbstractItemDelegate::RevertModelCache);
        // Only observes the event: the chooser still has to process its own loss of focus.
        return false;
    }
    default:
        return false;
    }
}
