#include "ui/GridDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>

void GridDelegate::commitOpenEditor()
{
    if (QWidget* editor = editor_) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = factory_ ? factory_(parent, index) : nullptr;
    if (!editor)
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    filling_ = true;
    const auto filled = qScopeGuard([this] { filling_ = false; });
    // A pick list that may be typed into shows the cell's text, listed or not.
    if (auto* box = qobject_cast<QComboBox*>(editor); box && box->isEditable()) {
        // a listed text is chosen, so that the arrow keys go on from it
        const QString text = index.data(Qt::EditRole).toString();
        if (box->currentText() == text)
            return; // the person's own typing coming back: the caret stays
        const int listed = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (listed >= 0)
            box->setCurrentIndex(listed);
        else
            box->setEditText(text);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->text() == index.data(Qt::EditRole).toString())
        return;
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor); box && box->isEditable()) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor_ == editor)
        editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    if (o.state & QStyle::State_Selected) {
        const QVariant look = index.data(EditableLookRole);
        const bool editable = look.isValid() ? look.toBool() : bool(index.flags() & Qt::ItemIsEditable);
        const QColor back = editable ? QColor(49, 106, 197) : o.palette.color(QPalette::Button);
        const QColor text = editable ? QColor(Qt::white) : o.palette.color(QPalette::WindowText);
        painter->fillRect(o.rect, back);
        o.state &= ~QStyle::State_Selected;
        o.backgroundBrush = back;
        o.palette.setColor(QPalette::Text, text);
    }
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);
}
