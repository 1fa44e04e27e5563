#pragma once

#include "report/ReportTemplate.h"

#include <QDialog>

class DesignerCanvas;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {
class DesignDocument;
}

// "报表设计": the modal designer of one print style's template. The page
// (DesignerCanvas) in the middle, the field list on the left (dragged onto
// a band: a text object bound to the field, with its caption when Ctrl is
// held), the properties of the selection on the right, the commands in the
// toolbar: save (Ctrl+S), undo and redo (Ctrl+Z, Ctrl+Y), clipboard,
// delete, align tools, front and back, bands, objects, grid, zoom, page
// setup and a preview as a print would show it. Works on a copy of the
// loaded template (report::DesignDocument); saving writes the file whole.
// Closing with unsaved changes asks "模板已更改，是否保存？".
class ReportDesignerWindow : public QDialog {
    Q_OBJECT
public:
    ReportDesignerWindow(
        const report::Template& tpl, const QString& fileName, const QString& titleName, QWidget* parent = nullptr);
    ~ReportDesignerWindow() override;

    report::DesignDocument* Document = nullptr;
    DesignerCanvas* Canvas = nullptr;
    QListWidget* FieldList = nullptr;
    QToolBar* toolBar = nullptr;
    QComboBox* ZoomBox = nullptr;
    QComboBox* PageBox = nullptr; // only for a template of several pages

    // properties panel
    QLabel* NameLabel = nullptr;
    QLineEdit* TextEdit = nullptr;
    QFontComboBox* FontBox = nullptr;
    QSpinBox* FontSizeEdit = nullptr;
    QCheckBox* BoldCheck = nullptr;
    QCheckBox* ItalicCheck = nullptr;
    QCheckBox* UnderlineCheck = nullptr;
    QComboBox* FontColorBox = nullptr;
    QComboBox* FillColorBox = nullptr;
    QCheckBox* FrameLeft = nullptr;
    QCheckBox* FrameRight = nullptr;
    QCheckBox* FrameTop = nullptr;
    QCheckBox* FrameBottom = nullptr;
    QDoubleSpinBox* FrameWidthEdit = nullptr;
    QComboBox* HAlignBox = nullptr;
    QComboBox* VAlignBox = nullptr;
    QCheckBox* WordWrapCheck = nullptr;
    QComboBox* FormatKindBox = nullptr;
    QLineEdit* FormatEdit = nullptr;
    QComboBox* BarTypeBox = nullptr; // bar codes
    QDoubleSpinBox* LeftEdit = nullptr;
    QDoubleSpinBox* TopEdit = nullptr;
    QDoubleSpinBox* WidthEdit = nullptr;
    QDoubleSpinBox* HeightEdit = nullptr;

    // Commands by their object names (ActSave, ActUndo …).
    QAction* action(const QString& name) const;

    bool Save();
    void Preview();
    void PageSetup();
    void AddBand(const QString& tag);
    void InsertObject(const QString& tag);
    void InsertPicture();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildProperties();
    void buildToolBar();
    QAction* addAction(const QString& text, const char* name, const QKeySequence& key = {});
    void selectionChanged();
    void updateTitle();
    // true when the window may close (saved, not wanted, or unchanged)
    bool confirmClose();
    void applyText();
    void applyFont();
    void applyFrame();
    void applyGeometry();
    void setZoomText(const QString& text);
    void copy();
    void cut();
    void paste();
    QPointF newObjectPlace() const;

    QString fileName_;
    QString titleName_;
    QScrollArea* scroll_ = nullptr;
    QWidget* properties_ = nullptr;
    bool filling_ = false; // the panel is being filled from the selection
    bool closing_ = false;
};
