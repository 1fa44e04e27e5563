/*
 * Shows a report template on a canvas and lets the user change it through a field list, a tool bar
 * and a property panel. Document holds the template and its undo stack; the actions and property
 * boxes change it by calling Document with the names in Canvas->selection(), or with the current
 * band. The other way round, selectionChanged copies the attributes of the first selected object,
 * or of the current band, into the panel while filling_ is set, and the apply handlers return at
 * once on that flag. Closing by either route goes through confirmClose, which asks about unsaved
 * changes.
 */
#include "printing/ReportDesignerWindow.h"

#include "core/FileDialogs.h"
#include "core/MessageBoxes.h"
#include "printing/DesignerCanvas.h"
#include "printing/DesignerFields.h"
#include "printing/PageSetupDialog.h"
#include "printing/PrintBill.h"
#include "printing/ReportPrinter.h"
#include "report/Barcode.h"
#include "report/ReportDesign.h"
#include "report/ReportLayout.h"
#include "report/ReportStyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

using namespace printing;

namespace {

// Private format name shared by copy and paste: paste accepts clipboard data only under this name,
// so text or pictures copied elsewhere are ignored.
const QString ClipboardType = QStringLiteral("application/x-kelvo-report-objects");

// The field list: dragging an item carries its index in DesignerFields().
class FieldListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Packs the first dragged item's index as decimal text, so the fourth field travels as "3".
    // The number is a position in DesignerFields(), so the receiver has to look it up in that same
    // list. The caller takes ownership of the returned object.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // Qt starts no drag when it gets a null pointer here.
        if (items.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        data->setData(DesignerCanvas::fieldMimeType(), QByteArray::number(items.first()->data(Qt::UserRole).toInt()));
        return data;
    }
    QStringList mimeTypes() const override { return {DesignerCanvas::fieldMimeType()}; }
};

// One entry of a colour list. The red byte is the lowest one, the reverse of the usual RRGGBB: 255
// is red and 16711680 (0xFF0000) is blue.
struct NamedColor {
    const char* caption;
    qint64 value; // 0x00BBGGRR
};
const NamedColor FontColors[]
    = {{"黑色", 0}, {"红色", 255}, {"蓝色", 16711680}, {"绿色", 32768}, {"灰色", 8421504}, {"白色", 16777215}};
// The first entry stands for no fill and is not a mix of red, green and blue. selectionChanged
// uses the same number as the default when an object has no Color attribute.
const NamedColor FillColors[] = {{"透明", 536870911}, {"白色", 16777215}, {"浅灰", 15921906}, {"灰色", 12632256},
    {"浅黄", 13434879}, {"浅蓝", 16772300}};

// Stores each value as decimal text in the item data, because that is the form the attributes have
// in the template: chooseColor can search for an attribute string directly, and the property
// handler can write the data back unchanged.
void fillColorBox(QComboBox* box, const NamedColor* colors, int count)
{
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromUtf8(colors[i].caption), QString::number(colors[i].value));
}

// Selects the entry for value, adding a temporary one when the colour is not in the list. fixed
// must be the number of entries that fillColorBox put in: with 6 fixed entries, "128" becomes a
// seventh, and the next call removes it before searching. The box therefore never gathers colours
// from objects shown earlier.
void chooseColor(QComboBox* box, int fixed, const QString& value)
{
    while (box->count() > fixed) // the colour of the object shown before
        box->removeItem(box->count() - 1);
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(QStringLiteral("其他（%1）").arg(value), value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Gives the font size in points for the size box. Font.Size wins when it is present; otherwise
// Font.Height is taken as pixels at 96 per inch, with the sign ignored. The default of -13 gives
// 13 * 72 / 96 = 9.75, shown as 10.
int fontPoints(const report::Node& node)
{
    if (node.has(QStringLiteral("Font.Size")))
        return qRound(report::numberAttr(node, QStringLiteral("Font.Size"), 10));
    const double height = report::numberAttr(node, QStringLiteral("Font.Height"), -13);
    return qRound(std::abs(height) * 72.0 / 96.0);
}

// Tells which kinds carry a text of their own. The panel enables the font, alignment and format
// boxes for these, and applyText and applyFrame use the same test to decide which attribute to
// write.
bool textual(report::Kind kind) { return kind == report::Kind::Memo || kind == report::Kind::RichText; }

// Makes one of the four position and size boxes, in millimetres with one decimal. Negative values
// are allowed. applyGeometry depends on that single decimal when it decides whether a number was
// really changed.
QDoubleSpinBox* mmBox(QWidget* parent, const char* name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setRange(-2000, 2000);
    box->setSuffix(QStringLiteral(" 毫米"));
    // Without this, valueChanged would fire on each digit: typing 125 would resize the object to
    // 1, 12 and then 125 mm.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

ReportDesignerWindow::ReportDesignerWindow(
    const report::Template& tpl, const QString& fileName, const QString& titleName, QWidget* parent)
    : QDialog(parent), fileName_(fileName), titleName_(titleName)
{
    setObjectName(QStringLiteral("TForm_PR_Designer"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(960, 600);
    // as large as the screen allows, up to 1280 × 720
    QSize size(1280, 720);
    // Prefers the screen the parent is on. A free area of 1366 × 728 leaves 1326 × 668 after the
    // margin, so the window opens at 1280 × 668. The minimum size is applied last and wins on a
    // very small screen.
    if (QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size.expandedTo(minimumSize()));

    // The template has to be loaded before buildToolBar runs, since that counts the pages to
    // decide whether a page box is needed. The canvas and the undo actions need the document to
    // exist as well.
    Document = new report::DesignDocument(this);
    Document->setTemplate(tpl);

    Canvas = new DesignerCanvas(Document, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setWidget(Canvas);
    // The canvas keeps its own size, which may be larger than the view, and the scroll area adds
    // scroll bars instead of squeezing it.
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Dark);

    FieldList = new FieldListWidget(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setDragEnabled(true);
    FieldList->setDragDropMode(QAbstractItemView::DragOnly);
    FieldList->setToolTip(QStringLiteral("拖到区上：字段；按住 Ctrl 拖：字段和标题"));
    const QList<DesignerField>& fields = DesignerFields();
    for (int i = 0; i < fields.size(); ++i) {
        auto* item = new QListWidgetItem(fields[i].caption, FieldList);
        // The index, not the caption, identifies the field; FieldListWidget::mimeData reads it
        // back from this role.
        item->setData(Qt::UserRole, i);
        if (!fields[i].hint.isEmpty())
            item->setToolTip(fields[i].hint);
    }
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("字段（拖到区上）"), left));
    leftLayout->addWidget(FieldList);

    properties_ = buildProperties();
    auto* propertyScroll = new QScrollArea(this);
    propertyScroll->setWidget(properties_);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setObjectName(QStringLiteral("PropertyScroll"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(scroll_);
    splitter->addWidget(propertyScroll);
    // Only the canvas in the middle takes up extra width when the window grows; the two side
    // panels keep theirs.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 800, 290});
    splitter->setChildrenCollapsible(false);
    left->setMinimumWidth(110);
    propertyScroll->setMinimumWidth(270);
    propertyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    buildToolBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    connect(Canvas, &DesignerCanvas::selectionChanged, this, &ReportDesignerWindow::selectionChanged);
    // The undo stack reports when the document moves to or from its saved state, also by undo and
    // redo, which keeps the asterisk in the title right.
    connect(Document->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesignerWindow::updateTitle);
    // Follows zoom changes made on the canvas itself. The box is not editable, so setCurrentText
    // has an effect only for a percentage that is in the list; after a choice of fit to width, a
    // result such as 117% leaves that entry showing.
    connect(Canvas, &DesignerCanvas::zoomChanged, this, [this](double zoom) {
        const QSignalBlocker block(ZoomBox);
        ZoomBox->setCurrentText(QString::number(qRound(zoom * 100)) + QLatin1Char('%'));
    });
    updateTitle();
    // No signal has come from the canvas yet, so the panel is filled once by hand. This needs the
    // property boxes and the canvas, hence its place at the end.
    selectionChanged();
    Canvas->setFocus();
}

ReportDesignerWindow::~ReportDesignerWindow() = default;

// Creates an action owned by the window, under an object name by which action() can find it again.
// An empty key means no shortcut; buildToolBar uses that to give the clipboard actions a narrower
// one.
QAction* ReportDesignerWindow::addAction(const QString& text, const char* name, const QKeySequence& key)
{
    auto* act = new QAction(text, this);
    act->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        act->setShortcut(key);
        act->setShortcutContext(Qt::WindowShortcut);
    }
    // A shortcut works only for an action that belongs to a widget. The class name is needed
    // because this method hides the one inherited from QWidget.
    QWidget::addAction(act);
    return act;
}

// Searches all descendants, so actions inside the drop-down menus are found too. Gives null when
// no action has that name.
QAction* ReportDesignerWindow::action(const QString& name) const { return findChild<QAction*>(name); }

// Creates the actions, menus and boxes of the tool bar and connects them. The handlers read the
// selection or the current band when they are triggered, not when they are built, so they act on
// whatever is chosen at that moment.
void ReportDesignerWindow::buildToolBar()
{
    QUndoStack* undo = Document->undoStack();
    QAction* save = addAction(QStringLiteral("保存"), "ActSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, &ReportDesignerWindow::Save);
    QAction* undoAct = addAction(QStringLiteral("撤销"), "ActUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undoAct, &QAction::triggered, undo, &QUndoStack::undo);
    connect(undo, &QUndoStack::canUndoChanged, undoAct, &QAction::setEnabled);
    // The stack signals only changes of state, so the starting state has to be set by hand; the
    // same goes for redo.
    undoAct->setEnabled(false);
    QAction* redoAct = addAction(QStringLiteral("重做"), "ActRedo", QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(redoAct, &QAction::triggered, undo, &QUndoStack::redo);
    connect(undo, &QUndoStack::canRedoChanged, redoAct, &QAction::setEnabled);
    redoAct->setEnabled(false);
    toolBar->addAction(save);
    toolBar->addAction(undoAct);
    toolBar->addAction(redoAct);
    toolBar->addSeparator();

    // the clipboard and delete work on the page, not in the property boxes
    auto canvasAction = [this](const QString& text, const char* name, const QKeySequence& key) {
        QAction* act = addAction(text, name);
        act->setShortcut(key);
        // A widget shortcut fires only while a widget holding the action has the focus. Adding the
        // action to Canvas below makes the keys work there, while Delete or Ctrl+C in a text box
        // still edits that text.
        act->setShortcutContext(Qt::WidgetShortcut);
        Canvas->addAction(act);
        toolBar->addAction(act);
        return act;
    };
    connect(canvasAction(QStringLiteral("剪切"), "ActCut", QKeySequence(Qt::CTRL | Qt::Key_X)), &QAction::triggered,
        this, &ReportDesignerWindow::cut);
    connect(canvasAction(QStringLiteral("复制"), "ActCopy", QKeySequence(Qt::CTRL | Qt::Key_C)), &QAction::triggered,
        this, &ReportDesignerWindow::copy);
    connect(canvasAction(QStringLiteral("粘贴"), "ActPaste", QKeySequence(Qt::CTRL | Qt::Key_V)), &QAction::triggered,
        this, &ReportDesignerWindow::paste);
    connect(canvasAction(QStringLiteral("删除"), "ActDelete", QKeySequence(Qt::Key_Delete)), &QAction::triggered, this,
        [this] { Document->deleteObjects(Canvas->selection()); });
    toolBar->addSeparator();

    auto* alignButton = new QToolButton(toolBar);
    alignButton->setObjectName(QStringLiteral("AlignButton"));
    alignButton->setText(QStringLiteral("对齐"));
    alignButton->setPopupMode(QToolButton::InstantPopup);
    auto* alignMenu = new QMenu(alignButton);
    const std::pair<const char*, report::AlignTool> tools[] = {{"左对齐", report::AlignTool::Lefts},
        {"右对齐", report::AlignTool::Rights}, {"顶端对齐", report::AlignTool::Tops},
        {"底端对齐", report::AlignTool::Bottoms}, {"同宽", report::AlignTool::SameWidth},
        {"同高", report::AlignTool::SameHeight}, {"在区内水平居中", report::AlignTool::CentreInBand}};
    for (const auto& [caption, tool] : tools) {
        QAction* act = alignMenu->addAction(QString::fromUtf8(caption));
        // The name ends in the number of the enum value, so reordering AlignTool would change the
        // names that action() looks for.
        act->setObjectName(QStringLiteral("ActAlign%1").arg(static_cast<int>(tool)));
        connect(act, &QAction::triggered, this, [this, tool] { Document->align(Canvas->selection(), tool); });
    }
    alignButton->setMenu(alignMenu);
    toolBar->addWidget(alignButton);
    QAction* front = addAction(QStringLiteral("置于顶层"), "ActFront");
    connect(front, &QAction::triggered, this, [this] { Document->bringToFront(Canvas->selection()); });
    QAction* back = addAction(QStringLiteral("置于底层"), "ActBack");
    connect(back, &QAction::triggered, this, [this] { Document->sendToBack(Canvas->selection()); });
    toolBar->addAction(front);
    toolBar->addAction(back);
    toolBar->addSeparator();

    auto* insertButton = new QToolButton(toolBar);
    insertButton->setObjectName(QStringLiteral("InsertButton"));
    insertButton->setText(QStringLiteral("插入"));
    insertButton->setPopupMode(QToolButton::InstantPopup);
    auto* insertMenu = new QMenu(insertButton);
    const std::pair<const char*, const char*> objects[] = {{"文本", "TfrxMemoView"}, {"直线", "TfrxLineView"},
        {"矩形", "TfrxShapeView"}, {"条码（磅单编号）", "TfrxBarCodeView"}, {"二维码（磅单编号）", "TfrxBarcode2DView"},
        {"复选框", "TfrxCheckBoxView"}};
    for (const auto& [caption, tag] : objects) {
        QAction* act = insertMenu->addAction(QString::fromUtf8(caption));
        act->setObjectName(QStringLiteral("ActInsert") + QString::fromLatin1(tag));
        // The lambda keeps its own string, which it hands to InsertObject as the tag of the new
        // object.
        const QString t = QString::fromLatin1(tag);
        connect(act, &QAction::triggered, this, [this, t] { InsertObject(t); });
    }
    QAction* picture = insertMenu->addAction(QStringLiteral("图片…"));
    picture->setObjectName(QStringLiteral("ActInsertPicture"));
    connect(picture, &QAction::triggered, this, &ReportDesignerWindow::InsertPicture);
    insertButton->setMenu(insertMenu);
    toolBar->addWidget(insertButton);

    auto* bandButton = new QToolButton(toolBar);
    bandButton->setObjectName(QStringLiteral("BandButton"));
    bandButton->setText(QStringLiteral("区"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bandButton);
    for (const report::DesignBandKind& kind : report::designBandKinds()) {
        QAction* act = bandMenu->addAction(QStringLiteral("添加") + kind.caption);
        act->setObjectName(QStringLiteral("ActAdd") + kind.tag);
        // Copied for the lambda, which runs long after the loop variable is gone.
        const QString tag = kind.tag;
        connect(act, &QAction::triggered, this, [this, tag] { AddBand(tag); });
    }
    bandMenu->addSeparator();
    QAction* up = bandMenu->addAction(QStringLiteral("上移当前区"));
    up->setObjectName(QStringLiteral("ActBandUp"));
    // The step is relative: -1 moves the band one place up, 1 one place down.
    connect(up, &QAction::triggered, this, [this] { Document->moveBand(Canvas->currentBand(), -1); });
    QAction* down = bandMenu->addAction(QStringLiteral("下移当前区"));
    down->setObjectName(QStringLiteral("ActBandDown"));
    connect(down, &QAction::triggered, this, [this] { Document->moveBand(Canvas->currentBand(), 1); });
    QAction* removeBand = bandMenu->addAction(QStringLiteral("删除当前区"));
    removeBand->setObjectName(QStringLiteral("ActBandDelete"));
    connect(removeBand, &QAction::triggered, this, [this] {
        // Asks first, because the objects in the band go with it. Without a current band neither
        // the question nor the removal happens.
        if (!Canvas->currentBand().isEmpty()
            && AskYesNo(QStringLiteral("是否删除区“%1”及其中的对象？").arg(Canvas->currentBand())))
            Document->removeBand(Canvas->currentBand());
    });
    bandButton->setMenu(bandMenu);
    toolBar->addWidget(bandButton);
    toolBar->addSeparator();

    QAction* grid = addAction(QStringLiteral("网格对齐"), "ActGrid");
    grid->setCheckable(true);
    // Set before the connection is made, so taking over the canvas's state does not call back into
    // it.
    grid->setChecked(Canvas->snapToGrid());
    connect(grid, &QAction::toggled, this, [this](bool on) { Canvas->setSnapToGrid(on); });
    toolBar->addAction(grid);
    ZoomBox = new QComboBox(toolBar);
    ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
    ZoomBox->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
        QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%"), QStringLiteral("适合宽度")});
    ZoomBox->setCurrentText(QStringLiteral("100%"));
    // textActivated comes only from a choice by the user, so setting the box from code does not
    // start another zoom.
    connect(ZoomBox, &QComboBox::textActivated, this, &ReportDesignerWindow::setZoomText);
    toolBar->addWidget(ZoomBox);
    toolBar->addSeparator();
    // a template of several pages: which one is shown
    if (Document->pageCount() > 1) {
        PageBox = new QComboBox(toolBar);
        PageBox->setObjectName(QStringLiteral("PageBox"));
        const std::vector<const report::Node*> pages = Document->tpl().pages();
        for (size_t i = 0; i < pages.size(); ++i)
            PageBox->addItem(QStringLiteral("第%1页 %2").arg(i + 1).arg(pages[i]->name()));
        // Connected after the entries are in, since the first addItem moves the index from -1 to 0
        // and would trigger the handler. The selection is emptied before the switch, because it
        // holds names of objects on the page being left.
        connect(PageBox, &QComboBox::currentIndexChanged, this, [this](int index) {
            Canvas->setSelection({});
            Document->setCurrentPage(index);
        });
        toolBar->addWidget(PageBox);
    }
    QAction* page = addAction(QStringLiteral("页面设置"), "ActPage");
    connect(page, &QAction::triggered, this, &ReportDesignerWindow::PageSetup);
    QAction* preview = addAction(QStringLiteral("预览"), "ActPreview");
    connect(preview, &QAction::triggered, this, &ReportDesignerWindow::Preview);
    toolBar->addAction(page);
    toolBar->addAction(preview);
}

// Turns an entry of the zoom box into a factor: "150%" loses its sign and becomes 1.5. Fit to
// width is worked out from the visible width of the scroll area at that moment and does not follow
// later resizing. Text that is not a whole number is ignored.
void ReportDesignerWindow::setZoomText(const QString& text)
{
    if (text == QStringLiteral("适合宽度")) {
        Canvas->setZoom(Canvas->fitWidthZoom(scroll_->viewport()->width()));
        return;
    }
    QString digits = text;
    digits.remove(QLatin1Char('%'));
    bool ok = false;
    const int percent = digits.toInt(&ok);
    if (ok)
        Canvas->setZoom(percent / 100.0);
}

// Builds the property panel in two parts: first the boxes with their entries, then the
// connections. The order matters, because adding the first entry to an empty combo box already
// changes its index and would call a handler. Entries that stand for an attribute value carry that
// value as item data, so the caption can be reworded without changing what is written to the
// template.
QWidget* ReportDesignerWindow::buildProperties()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PropertiesPanel"));
    auto* form = new QFormLayout(panel);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    NameLabel = new QLabel(panel);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    form->addRow(QStringLiteral("对象："), NameLabel);
    TextEdit = new QLineEdit(panel);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    form->addRow(QStringLiteral("文本/表达式："), TextEdit);
    FontBox = new QFontComboBox(panel);
    FontBox->setObjectName(QStringLiteral("FontBox"));
    // Only installed families can be picked. Typing is off, so no half-written family name reaches
    // the template.
    FontBox->setEditable(false);
    FontBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FontBox->setMinimumContentsLength(8);
    form->addRow(QStringLiteral("字体："), FontBox);
    FontSizeEdit = new QSpinBox(panel);
    FontSizeEdit->setObjectName(QStringLiteral("FontSizeEdit"));
    FontSizeEdit->setRange(4, 200);
    FontSizeEdit->setSuffix(QStringLiteral(" 磅"));
    // The size is applied once the number is finished; otherwise 12 would first be clamped or
    // applied as 1.
    FontSizeEdit->setKeyboardTracking(false);
    form->addRow(QStringLiteral("字号："), FontSizeEdit);
    auto* styles = new QGridLayout;
    BoldCheck = new QCheckBox(QStringLiteral("粗体"), panel);
    BoldCheck->setObjectName(QStringLiteral("BoldCheck"));
    ItalicCheck = new QCheckBox(QStringLiteral("斜体"), panel);
    ItalicCheck->setObjectName(QStringLiteral("ItalicCheck"));
    UnderlineCheck = new QCheckBox(QStringLiteral("下划线"), panel);
    UnderlineCheck->setObjectName(QStringLiteral("UnderlineCheck"));
    styles->addWidget(BoldCheck, 0, 0);
    styles->addWidget(ItalicCheck, 0, 1);
    styles->addWidget(UnderlineCheck, 1, 0);
    form->addRow(QStringLiteral("字形："), styles);
    FontColorBox = new QComboBox(panel);
    FontColorBox->setObjectName(QStringLiteral("FontColorBox"));
    fillColorBox(FontColorBox, FontColors, std::size(FontColors));
    form->addRow(QStringLiteral("文字颜色："), FontColorBox);
    FillColorBox = new QComboBox(panel);
    FillColorBox->setObjectName(QStringLiteral("FillColorBox"));
    fillColorBox(FillColorBox, FillColors, std::size(FillColors));
    form->addRow(QStringLiteral("背景颜色："), FillColorBox);
    auto* frames = new QGridLayout;
    FrameLeft = new QCheckBox(QStringLiteral("左"), panel);
    FrameLeft->setObjectName(QStringLiteral("FrameLeft"));
    FrameRight = new QCheckBox(QStringLiteral("右"), panel);
    FrameRight->setObjectName(QStringLiteral("FrameRight"));
    FrameTop = new QCheckBox(QStringLiteral("上"), panel);
    FrameTop->setObjectName(QStringLiteral("FrameTop"));
    FrameBottom = new QCheckBox(QStringLiteral("下"), panel);
    FrameBottom->setObjectName(QStringLiteral("FrameBottom"));
    frames->addWidget(FrameLeft, 0, 0);
    frames->addWidget(FrameRight, 0, 1);
    frames->addWidget(FrameTop, 1, 0);
    frames->addWidget(FrameBottom, 1, 1);
    form->addRow(QStringLiteral("边框："), frames);
    FrameWidthEdit = new QDoubleSpinBox(panel);
    FrameWidthEdit->setObjectName(QStringLiteral("FrameWidthEdit"));
    FrameWidthEdit->setRange(0.1, 20);
    FrameWidthEdit->setDecimals(1);
    FrameWidthEdit->setKeyboardTracking(false);
    form->addRow(QStringLiteral("线宽："), FrameWidthEdit);
    HAlignBox = new QComboBox(panel);
    HAlignBox->setObjectName(QStringLiteral("HAlignBox"));
    HAlignBox->addItem(QStringLiteral("左"), QStringLiteral("haLeft"));
    HAlignBox->addItem(QStringLiteral("居中"), QStringLiteral("haCenter"));
    HAlignBox->addItem(QStringLiteral("右"), QStringLiteral("haRight"));
    HAlignBox->addItem(QStringLiteral("两端"), QStringLiteral("haBlock"));
    form->addRow(QStringLiteral("水平对齐："), HAlignBox);
    VAlignBox = new QComboBox(panel);
    VAlignBox->setObjectName(QStringLiteral("VAlignBox"));
    VAlignBox->addItem(QStringLiteral("上"), QStringLiteral("vaTop"));
    VAlignBox->addItem(QStringLiteral("居中"), QStringLiteral("vaCenter"));
    VAlignBox->addItem(QStringLiteral("下"), QStringLiteral("vaBottom"));
    form->addRow(QStringLiteral("垂直对齐："), VAlignBox);
    WordWrapCheck = new QCheckBox(QStringLiteral("自动换行"), panel);
    WordWrapCheck->setObjectName(QStringLiteral("WordWrapCheck"));
    form->addRow(QString(), WordWrapCheck);
    FormatKindBox = new QComboBox(panel);
    FormatKindBox->setObjectName(QStringLiteral("FormatKindBox"));
    FormatKindBox->addItem(QStringLiteral("文本"), QStringLiteral("fkText"));
    FormatKindBox->addItem(QStringLiteral("数字"), QStringLiteral("fkNumeric"));
    FormatKindBox->addItem(QStringLiteral("日期时间"), QStringLiteral("fkDateTime"));
    FormatKindBox->addItem(QStringLiteral("是/否"), QStringLiteral("fkBoolean"));
    form->addRow(QStringLiteral("显示格式："), FormatKindBox);
    FormatEdit = new QLineEdit(panel);
    FormatEdit->setObjectName(QStringLiteral("FormatEdit"));
    FormatEdit->setPlaceholderText(QStringLiteral("如 %2.2f、yyyy-mm-dd"));
    form->addRow(QStringLiteral("格式串："), FormatEdit);
    BarTypeBox = new QComboBox(panel);
    BarTypeBox->setObjectName(QStringLiteral("BarTypeBox"));
    form->addRow(QStringLiteral("条码类型："), BarTypeBox);
    LeftEdit = mmBox(panel, "LeftEdit");
    TopEdit = mmBox(panel, "TopEdit");
    WidthEdit = mmBox(panel, "WidthEdit");
    HeightEdit = mmBox(panel, "HeightEdit");
    form->addRow(QStringLiteral("左："), LeftEdit);
    form->addRow(QStringLiteral("上："), TopEdit);
    form->addRow(QStringLiteral("宽："), WidthEdit);
    form->addRow(QStringLiteral("高："), HeightEdit);

    // editingFinished fires on Enter and when the focus leaves, even if nothing was typed;
    // applyText filters that out through the box's modified flag.
    connect(TextEdit, &QLineEdit::editingFinished, this, &ReportDesignerWindow::applyText);
    connect(FontBox, &QFontComboBox::currentFontChanged, this, &ReportDesignerWindow::applyFont);
    connect(FontSizeEdit, &QSpinBox::valueChanged, this, &ReportDesignerWindow::applyFont);
    for (QCheckBox* box : {BoldCheck, ItalicCheck, UnderlineCheck})
        connect(box, &QCheckBox::toggled, this, &ReportDesignerWindow::applyFont);
    for (QCheckBox* box : {FrameLeft, FrameRight, FrameTop, FrameBottom})
        connect(box, &QCheckBox::toggled, this, &ReportDesignerWindow::applyFrame);
    connect(FrameWidthEdit, &QDoubleSpinBox::valueChanged, this, &ReportDesignerWindow::applyFrame);
    // Binds a combo box to one attribute: a choice writes the entry's data to all selected
    // objects. It does nothing while selectionChanged is filling the panel.
    auto property = [this](QComboBox* box, const QString& attribute) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, attribute] {
            if (!filling_)
                Document->setProperty(Canvas->selection(), attribute, box->currentData().toString());
        });
    };
    property(FontColorBox, QStringLiteral("Font.Color"));
    property(FillColorBox, QStringLiteral("Color"));
    property(HAlignBox, QStringLiteral("HAlign"));
    property(VAlignBox, QStringLiteral("VAlign"));
    property(FormatKindBox, QStringLiteral("DisplayFormat.Kind"));
    // This box has no item data, so its text is the value itself. An empty text appears when the
    // list is cleared and must not be written as a type.
    connect(BarTypeBox, &QComboBox::currentTextChanged, this, [this](const QString& type) {
        if (!filling_ && !type.isEmpty())
            Document->setProperty(Canvas->selection(), QStringLiteral("BarType"), type);
    });
    connect(WordWrapCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            Document->setProperty(
                Canvas->selection(), QStringLiteral("WordWrap"), on ? QStringLiteral("True") : QStringLiteral("False"));
    });
    connect(FormatEdit, &QLineEdit::editingFinished, this, [this] {
        if (!filling_)
            Document->setProperty(Canvas->selection(), QStringLiteral("DisplayFormat.FormatStr"), FormatEdit->text());
    });
    for (QDoubleSpinBox* box : {LeftEdit, TopEdit, WidthEdit, HeightEdit})
        connect(box, &QDoubleSpinBox::valueChanged, this, &ReportDesignerWindow::applyGeometry);
    return panel;
}

// Fills the panel from the first selected object, or from the current band when nothing is
// selected, and enables the boxes that suit its kind. With several objects the label adds the
// count, but the values shown are those of the first. When there is no node the panel is disabled.
void ReportDesignerWindow::selectionChanged()
{
    const QStringList selection = Canvas->selection();
    const report::Node* node
        = selection.isEmpty() ? Document->find(Canvas->currentBand()) : Document->find(selection.first());
    const bool band = node && report::kindOf(node->tag) == report::Kind::Band;
    const report::Kind kind = node ? report::kindOf(node->tag) : report::Kind::Other;
    // Each setter below can emit the signal that a user's edit would. While this flag is up the
    // handlers ignore them; without it, showing an object would write rounded sizes and
    // substituted fonts into it. It must be lowered again on every path, so there is no early
    // return in between.
    filling_ = true;
    properties_->setEnabled(node != nullptr);
    NameLabel->setText(node ? (band ? report::bandCaption(node->tag) + QStringLiteral("：") : QString()) + node->name()
                + (selection.size() > 1 ? QStringLiteral("（共 %1 个）").arg(selection.size()) : QString())
                            : QString());
    const bool object = node && !band;
    const bool text = object && textual(kind);
    // Barcodes and check boxes get their content from an expression, which shares the text box
    // with plain text; applyText makes the same distinction when it writes.
    const bool expression = object && (kind == report::Kind::BarCode || kind == report::Kind::CheckBox);
    TextEdit->setEnabled(text || expression);
    // A text may be stored under Text or under Memo.Text; Text wins when both are there. setText
    // also clears the modified flag, so applyText can tell typing from filling.
    TextEdit->setText(!node ? QString()
            : text          ? report::withoutRawBytes(
                           node->attribute(QStringLiteral("Text"), node->attribute(QStringLiteral("Memo.Text"))))
            : expression ? node->attribute(QStringLiteral("Expression"))
                         : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{FontBox, FontSizeEdit, BoldCheck, ItalicCheck, UnderlineCheck,
             FontColorBox, HAlignBox, VAlignBox, WordWrapCheck, FormatKindBox, FormatEdit})
        w->setEnabled(text);
    FillColorBox->setEnabled(object && (text || kind == report::Kind::Shape));
    for (QWidget* w : std::initializer_list<QWidget*>{FrameLeft, FrameRight, FrameTop, FrameBottom})
        w->setEnabled(text);
    FrameWidthEdit->setEnabled(object && (text || kind == report::Kind::Line || kind == report::Kind::Shape));
    // The list depends on whether the code is one- or two-dimensional, so it is rebuilt for each
    // object and stays empty for other kinds.
    BarTypeBox->clear();
    BarTypeBox->setEnabled(kind == report::Kind::BarCode);
    if (node && kind == report::Kind::BarCode) {
        BarTypeBox->addItems(report::barTypes(node->tag == QLatin1String("TfrxBarcode2DView")));
        const QString type = node->attribute(QStringLiteral("BarType"));
        if (BarTypeBox->findText(type) < 0)
            BarTypeBox->addItem(type); // as written, even when it is not drawn
        BarTypeBox->setCurrentText(type);
    }
    LeftEdit->setEnabled(object);
    TopEdit->setEnabled(object);
    WidthEdit->setEnabled(object);
    // Height is the one measure a band shares with objects, so it stays open when a band is shown;
    // applyGeometry has a separate path for it.
    HeightEdit->setEnabled(node != nullptr);
    if (node) {
        const QString family = node->attribute(QStringLiteral("Font.Name"));
        // The box may end up on a substitute when the family is not installed. The size of 12
        // plays no part here, since only the family is shown.
        FontBox->setCurrentFont(report::reportFont(family.isEmpty() ? QStringLiteral("宋体") : family, 12, 0));
        // The box clamps to 4 to 200, so a font of 3 points is shown as 4, but stays 3 in the
        // template until the user changes it.
        FontSizeEdit->setValue(fontPoints(*node));
        // The style is a set of bits: 1 bold, 2 italic, 4 underline. A value of 5 ticks bold and
        // underline. Text that is not a number counts as 0, no style.
        const int style = node->attribute(QStringLiteral("Font.Style"), QStringLiteral("0")).toInt();
        BoldCheck->setChecked(style & 1);
        ItalicCheck->setChecked(style & 2);
        UnderlineCheck->setChecked(style & 4);
        chooseColor(
            FontColorBox, std::size(FontColors), node->attribute(QStringLiteral("Font.Color"), QStringLiteral("0")));
        chooseColor(
            FillColorBox, std::size(FillColors), node->attribute(QStringLiteral("Color"), QStringLiteral("536870911")));
        // Frame sides are bits as well: 1 left, 2 right, 4 top, 8 bottom. 12 shows a line above
        // and below, 15 a full box.
        const int frame = node->attribute(QStringLiteral("Frame.Typ"), QStringLiteral("0")).toInt();
        FrameLeft->setChecked(frame & 1);
        FrameRight->setChecked(frame & 2);
        FrameTop->setChecked(frame & 4);
        FrameBottom->setChecked(frame & 8);
        FrameWidthEdit->setValue(report::numberAttr(*node, QStringLiteral("Frame.Width"), 1));
        // findData gives -1 for an unknown value, which max turns into 0, so the first entry,
        // left, is shown. The attribute itself is not touched. The vertical alignment and the
        // format kind work the same way.
        HAlignBox->setCurrentIndex(
            std::max(0, HAlignBox->findData(node->attribute(QStringLiteral("HAlign"), QStringLiteral("haLeft")))));
        VAlignBox->setCurrentIndex(
            std::max(0, VAlignBox->findData(node->attribute(QStringLiteral("VAlign"), QStringLiteral("vaTop")))));
        WordWrapCheck->setChecked(report::boolAttr(*node, QStringLiteral("WordWrap"), true));
        FormatKindBox->setCurrentIndex(std::max(0,
            FormatKindBox->findData(node->attribute(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkText")))));
        FormatEdit->setText(node->attribute(QStringLiteral("DisplayFormat.FormatStr")));
        const QRectF r = Document->rectOf(node->name());
        LeftEdit->setValue(report::pxToMm(r.left()));
        TopEdit->setValue(report::pxToMm(r.top()));
        WidthEdit->setValue(report::pxToMm(r.width()));
        HeightEdit->setValue(report::pxToMm(r.height()));
    }
    filling_ = false;
}

// Writes the typed text to the selected objects, as Text or Memo.Text for textual kinds and as
// Expression otherwise. It runs when editing ends, and Save and confirmClose call it directly for
// a text still being typed. The kind and the attribute name are taken from the first object.
void ReportDesignerWindow::applyText()
{
    // only a text typed here: leaving the box changes nothing
    if (filling_ || Canvas->selection().isEmpty() || !TextEdit->isModified())
        return;
    // Cleared first, so that the editingFinished that follows when the focus leaves does not apply
    // the same text again.
    TextEdit->setModified(false);
    const report::Node* node = Document->find(Canvas->selection().first());
    if (!node)
        return;
    const report::Kind kind = report::kindOf(node->tag);
    if (textual(kind)) {
        // Keeps to the attribute the object already uses. Memo.Text is written only when it stands
        // alone; if Text were added beside it, Text would hide it from then on.
        const QString attribute = node->has(QStringLiteral("Memo.Text")) && !node->has(QStringLiteral("Text"))
            ? QStringLiteral("Memo.Text")
            : QStringLiteral("Text");
        // a text that shows raw bytes as U+FFFD is left as it was unless typed anew
        if (report::withoutRawBytes(node->attribute(attribute)) != TextEdit->text())
            Document->setProperty(Canvas->selection(), attribute, TextEdit->text());
    } else {
        Document->setProperty(Canvas->selection(), QStringLiteral("Expression"), TextEdit->text());
    }
}

// Shared by the font, size and style boxes. It looks at sender() to learn which one changed, so it
// has to run as a slot; called directly it finds no sender and writes nothing.
void ReportDesignerWindow::applyFont()
{
    if (filling_ || Canvas->selection().isEmpty())
        return;
    // only what was changed: a family shown in its stand-in stays as written
    QList<std::pair<QString, QString>> values;
    QObject* from = sender();
    if (from == FontBox)
        values.append({QStringLiteral("Font.Name"), FontBox->currentFont().family()});
    if (from == FontSizeEdit) {
        // Points become pixels at 96 per inch, stored negative: 12 gives -16 and 10 gives -13,
        // which fontPoints turns back into 12 and 10. Font.Size is emptied along with it, because
        // fontPoints prefers that attribute and an old value would hide the new height.
        values.append({QStringLiteral("Font.Height"), QString::number(-qRound(FontSizeEdit->value() * 96.0 / 72.0))});
        values.append({QStringLiteral("Font.Size"), QString()});
    }
    if (from == BoldCheck || from == ItalicCheck || from == UnderlineCheck) {
        // Only the bit of the clicked box changes. Ticking underline on objects with styles 1 and
        // 2 gives 5 and 6; writing the panel's three ticks to both would have made them alike.
        const int bit = from == BoldCheck ? 1 : from == ItalicCheck ? 2 : 4;
        const bool on = static_cast<QCheckBox*>(from)->isChecked();
        // each object keeps its other style bits
        QHash<QString, QList<std::pair<QString, QString>>> each;
        for (const QString& name : Canvas->selection()) {
            const report::Node* node = Document->find(name);
            if (!node)
                continue;
            int style = node->attribute(QStringLiteral("Font.Style"), QStringLiteral("0")).toInt();
            style = on ? style | bit : style & ~bit;
            each.insert(name,
                {{QStringLiteral("Font.Style"), QString::number(style)},
                    {QStringLiteral("ParentFont"), QStringLiteral("False")}});
        }
        Document->setPropertiesEach(each);
        return;
    }
    if (values.isEmpty())
        return;
    // A font set here belongs to the object itself, so ParentFont goes to False together with the
    // change.
    values.append({QStringLiteral("ParentFont"), QStringLiteral("False")});
    Document->setProperties(Canvas->selection(), values);
}

// Writes the line width to all selected objects, and the sides as well if the first one is
// textual. Left and top ticked give 1 | 4 = 5, the same bits selectionChanged reads.
void ReportDesignerWindow::applyFrame()
{
    if (filling_ || Canvas->selection().isEmpty())
        return;
    const int typ = (FrameLeft->isChecked() ? 1 : 0) | (FrameRight->isChecked() ? 2 : 0)
        | (FrameTop->isChecked() ? 4 : 0) | (FrameBottom->isChecked() ? 8 : 0);
    const report::Node* first = Document->find(Canvas->selection().first());
    QList<std::pair<QString, QString>> values{
        {QStringLiteral("Frame.Width"), report::designNumber(FrameWidthEdit->value())}};
    // For a line or a shape the four side boxes are disabled and only the width has a meaning, so
    // no Frame.Typ is written.
    if (first && textual(report::kindOf(first->tag)))
        values.append({QStringLiteral("Frame.Typ"), QString::number(typ)});
    Document->setProperties(Canvas->selection(), values);
}

// Applies the position and size boxes. With nothing selected, the height goes to the current band;
// otherwise the first selected object is moved or resized and the others stay where they are.
void ReportDesignerWindow::applyGeometry()
{
    if (filling_)
        return;
    const QStringList selection = Canvas->selection();
    if (selection.isEmpty()) {
        if (!Canvas->currentBand().isEmpty())
            Document->setBandHeight(Canvas->currentBand(), report::mmToPx(HeightEdit->value()));
        return;
    }
    const QRectF r(report::mmToPx(LeftEdit->value()), report::mmToPx(TopEdit->value()),
        report::mmToPx(WidthEdit->value()), report::mmToPx(HeightEdit->value()));
    const QRectF old = Document->rectOf(selection.first());
    // only what was typed changes; the numbers shown are rounded to 0.1 mm
    auto changed = [](double a, double b) { return std::abs(report::pxToMm(a) - report::pxToMm(b)) >= 0.05; };
    QRectF next = old;
    if (changed(r.left(), old.left()))
        next.moveLeft(r.left());
    if (changed(r.top(), old.top()))
        next.moveTop(r.top());
    if (changed(r.width(), old.width()))
        next.setWidth(r.width());
    if (changed(r.height(), old.height()))
        next.setHeight(r.height());
    if (next != old)
        Document->setRects({{selection.first(), next}});
}

// Shows the file name without its folder, with an asterisk while there are unsaved changes. Both
// parts go into one arg call, so a file name that itself contains %2 is not taken for a
// placeholder.
void ReportDesignerWindow::updateTitle()
{
    setWindowTitle(
        QStringLiteral("报表设计 - %1%2")
            .arg(QFileInfo(fileName_).fileName(), Document->isModified() ? QStringLiteral(" *") : QString()));
}

// Returns false when the file could not be written, and confirmClose relies on that to keep the
// window open. Ctrl+S does not move the focus, so a text still being typed has not yet been
// applied by editingFinished.
bool ReportDesignerWindow::Save()
{
    // a text being typed counts
    if (TextEdit->hasFocus())
        applyText();
    QString error;
    if (!Document->save(fileName_, &error)) {
        InfoBox(QStringLiteral("保存失败！\n") + error);
        return false;
    }
    updateTitle();
    return true;
}

// Works from the template in memory, so changes show up without being saved first. When the report
// cannot be prepared, its error is shown and no preview opens.
void ReportDesignerWindow::Preview()
{
    const report::PreparedReport prepared = PrepareDesignPreview(Document->tpl(), titleName_);
    if (!prepared.ok()) {
        InfoBox(prepared.error);
        return;
    }
    // the designer's preview is no print of a style: no printer, copies or
    // offsets of a station
    reportPrinter().preview(prepared, PrintJob{QStringLiteral("预览 - %1").arg(QFileInfo(fileName_).fileName())});
}

// The dialog gets the current setup and hands back its own; cancelling leaves the document alone.
void ReportDesignerWindow::PageSetup()
{
    PageSetupDialog dialog(Document->pageSetup(), this);
    if (dialog.exec() == QDialog::Accepted)
        Document->setPageSetup(dialog.setup());
}

// Adds a band of the given kind right after the current one and makes it current. With the third
// band current (index 2) the new one goes to index 3; without a current band -1 is passed instead
// of a position.
void ReportDesignerWindow::AddBand(const QString& tag)
{
    QList<std::pair<QString, QString>> attributes;
    // A data band starts out tied to the bill data set, under both attribute names.
    if (tag == QLatin1String("TfrxMasterData"))
        attributes = {{QStringLiteral("DataSet"), BillDataSetName()},
            {QStringLiteral("DataSetName"), BillDataSetName()}, {QStringLiteral("RowCount"), QStringLiteral("0")}};
    const QStringList bands = Document->bandNames();
    const int current = bands.indexOf(Canvas->currentBand());
    // after the current band; a child band hangs on it
    QString childOf;
    if (tag == QLatin1String("TfrxChild") && current >= 0) {
        const report::Node* parent = Document->find(bands[current]);
        // A band names at most one child. If it already has one, the link is left alone and the
        // new band is added without a parent.
        if (parent && parent->attribute(QStringLiteral("Child")).isEmpty())
            childOf = bands[current];
    }
    const QString name = Document->addBand(tag, current >= 0 ? current + 1 : -1, attributes, childOf);
    // An empty name means that no band was added, and the selection then stays. Otherwise it is
    // emptied first, because the panel shows the current band only when no object is selected.
    if (!name.isEmpty()) {
        Canvas->setSelection({});
        Canvas->setCurrentBand(name);
    }
}

// Gives the top left corner for a new object, relative to the band: one grid step under the first
// selected object, at the same left edge. An object at left 20, top 10 and height 30 with a step
// of 4 gives (20, 44).
QPointF ReportDesignerWindow::newObjectPlace() const
{
    // beside the selection, else at the band's corner
    if (!Canvas->selection().isEmpty()) {
        const QRectF r = Document->rectOf(Canvas->selection().first());
        return QPointF(r.left(), r.bottom() + Canvas->gridStep());
    }
    return QPointF(0, 0);
}

// Adds a new object to the current band and selects it. As newObjectPlace starts from the
// selection, inserting several in a row stacks them downwards instead of piling them up in one
// spot.
void ReportDesignerWindow::InsertObject(const QString& tag)
{
    if (Canvas->currentBand().isEmpty()) {
        InfoBox(QStringLiteral("请先添加一个区。"));
        return;
    }
    std::vector<report::Node> objects{NewDesignObject(tag, newObjectPlace())};
    Canvas->setSelection(Document->addObjects(Canvas->currentBand(), std::move(objects)));
}

// Like InsertObject, but the node is made from a chosen file. Cancelling the file dialog ends it
// silently, while a picture that cannot be used shows the error; in both cases the document is
// unchanged.
void ReportDesignerWindow::InsertPicture()
{
    if (Canvas->currentBand().isEmpty()) {
        InfoBox(QStringLiteral("请先添加一个区。"));
        return;
    }
    const std::optional<FileChoice> choice = fileDialogs().openFile(this,
        FileRequest{
            QStringLiteral("插入图片"), QString(), {QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif)")}});
    if (!choice || choice->fileName.isEmpty())
        return;
    report::Node picture;
    QString error;
    if (!NewPictureObject(choice->fileName, newObjectPlace(), &picture, &error)) {
        InfoBox(error);
        return;
    }
    // Filled with push_back so the node can be moved; an initializer list would copy it.
    std::vector<report::Node> objects;
    objects.push_back(std::move(picture));
    Canvas->setSelection(Document->addObjects(Canvas->currentBand(), std::move(objects)));
}

// Puts the selected objects on the clipboard in the designer's own format. When there is nothing
// to copy, the clipboard keeps what it had.
void ReportDesignerWindow::copy()
{
    const QByteArray data = Document->copyObjects(Canvas->selection());
    if (data.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(ClipboardType, data);
    // The clipboard takes ownership of the object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void ReportDesignerWindow::cut()
{
    // Has to come before the deletion, which removes the objects that copy reads.
    copy();
    Document->deleteObjects(Canvas->selection());
}

// Inserts the copied objects into the current band, not necessarily the one they came from, and
// selects them. The shift of one grid step right and down keeps a copy from lying exactly over its
// original.
void ReportDesignerWindow::paste()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(ClipboardType) || Canvas->currentBand().isEmpty())
        return;
    const double step = Canvas->gridStep();
    Canvas->setSelection(Document->pasteObjects(Canvas->currentBand(), mime->data(ClipboardType), QPointF(step, step)));
}

// Says whether the window may close. An unchanged document closes without a question. Yes closes
// only if saving worked, No drops the changes, and any other answer keeps the window open.
bool ReportDesignerWindow::confirmClose()
{
    // Done before the check for changes; otherwise a text still being typed would be lost without
    // a question.
    if (TextEdit->hasFocus())
        applyText();
    if (!Document->isModified())
        return true;
    switch (AskYesNoCancel(QStringLiteral("模板已更改，是否保存？"))) {
    case MessageButton::Yes:
        return Save();
    case MessageButton::No:
        return true;
    default:
        return false;
    }
}

// Handles the close button of the window. It asks by itself unless reject has already done so, in
// which case closing_ is set.
void ReportDesignerWindow::closeEvent(QCloseEvent* event)
{
    if (closing_ || confirmClose()) {
        event->accept();
        return;
    }
    event->ignore();
}

// Handles Esc and other rejections of the dialog, which would otherwise close it without asking.
// closing_ is up during the base call so that a close event arriving from there does not ask a
// second time, and it is lowered again in case the window is shown once more.
void ReportDesignerWindow::reject()
{
    if (!confirmClose())
        return;
    closing_ = true;
    QDialog::reject();
    closing_ = false;
}
