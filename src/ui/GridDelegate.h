#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

// The cells of the settings grids: a selected cell is white on blue where
// it can be edited and plain text on the button face where it cannot; the
// editor of a cell may come from the window (a pick list, a box with an
// ellipsis button). Keeps the editor that is open, so that a button (a
// keyboard shortcut, which leaves the focus where it is) can take its text
// first.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EditorFactory = std::function<QWidget*(QWidget* parent, const QModelIndex& index)>;

    // A cell that is not edited by typing but looks editable (a switch
    // toggled by double-click) answers true for this role.
    static constexpr int EditableLookRole = Qt::UserRole + 77;

    explicit GridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) { }

    // A factory that returns null leaves the cell to the default editor.
    void setEditorFactory(EditorFactory factory) { factory_ = std::move(factory); }

    // Hands the open editor's text to the model and closes the editor.
    void commitOpenEditor();
    QWidget* openEditor() const { return editor_; }
    // The view is filling the editor with the cell's text (its changes are
    // not the person's).
    bool fillingEditor() const { return filling_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    EditorFactory factory_;
    mutable QPointer<QWidget> editor_;
    mutable bool filling_ = false;
};
