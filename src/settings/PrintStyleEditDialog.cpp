/*
 * Edits one print style together with this computer's print settings for it. The constructor
 * builds the controls and, in change mode, reads the station settings into stored_; showEvent
 * fills in the style's own fields. stationSettings() gathers the current state of the controls and
 * of pageLayout_, for the test print as well as for saving. save() writes the style first and the
 * station settings second, because a new style has no RecID to file them under until it is stored.
 */
#include "settings/PrintStyleEditDialog.h"

#include "access/EnterKey.h"
#include "core/Installation.h"
#include "core/MessageBoxes.h"
#include "core/ShareDM.h"
#include "printing/PrintBill.h"
#include "printing/ReportPrinter.h"
#include "printing/TemplateCheck.h"
#include "report/Report.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <stdexcept>

namespace {

// Both the single entry of the type box and the title a new style starts with.
const QString StyleType = QStringLiteral("计量单");

} // namespace

PrintStyleEditDialog::PrintStyleEditDialog(
    Mode mode, int typeCode, const QString& sourceFile, const PrintStyleRow& style, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      mode_(mode), typeCode_(typeCode), sourceFile_(sourceFile), style_(style)
{
    setObjectName(QStringLiteral("Form_PR_PrintConfig_Edit1"));
    ui::KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("编辑样式"));
    setFixedSize(330, 404);

    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(20, y, 90, 24);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto edit = [this](const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(114, y, 190, 24);
        // The limit applies to every edit made by this helper; the print file edit lifts it again
        // below.
        e->setMaxLength(50);
        ui::DropUnstorableInput(e);
        return e;
    };
    label(QStringLiteral("样式类型："), 16);
    styleTypeBox = new QComboBox(this);
    styleTypeBox->setObjectName(QStringLiteral("ComboBox1"));
    styleTypeBox->setGeometry(114, 16, 190, 24);
    label(QStringLiteral("样式名称："), 48);
    styleNameEdit = edit("Edit1", 48);
    label(QStringLiteral("自定义标题："), 80);
    titleEdit = edit("Edit2", 80);
    label(QStringLiteral("打印文件："), 112);
    printFileEdit = edit("Edit3", 112);
    // Back to QLineEdit's default limit, since setText() would cut a longer file name at the
    // helper's 50 characters.
    printFileEdit->setMaxLength(32767);
    printFileEdit->setReadOnly(true);
    QPalette grey = printFileEdit->palette();
    // A read-only line edit keeps its normal background, so the window's colour is used to show
    // that it cannot be typed in.
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    printFileEdit->setPalette(grey);
    defaultStyleCheck = new QCheckBox(QStringLiteral("默认样式"), this);
    defaultStyleCheck->setObjectName(QStringLiteral("CheckBox1"));
    defaultStyleCheck->setGeometry(114, 142, 190, 22);

    auto* station = new QGroupBox(QStringLiteral("本机打印设置"), this);
    station->setObjectName(QStringLiteral("StationPrintGroup"));
    station->setGeometry(12, 170, 306, 178);
    // The group box is the parent here, so these coordinates count from its corner and not from
    // the dialog's.
    auto stationLabel = [station](const QString& text, int y) {
        auto* l = new QLabel(text, station);
        l->setGeometry(4, y, 90, 24);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    stationLabel(QStringLiteral("打印机："), 22);
    printerBox = new QComboBox(station);
    printerBox->setObjectName(QStringLiteral("PrinterBox"));
    printerBox->setGeometry(102, 22, 190, 24);
    stationLabel(QStringLiteral("份数："), 52);
    copiesBox = new QSpinBox(station);
    copiesBox->setObjectName(QStringLiteral("CopiesBox"));
    copiesBox->setGeometry(102, 52, 80, 24);
    // A spin box also clamps what setValue() gives it, so a stored number outside the range is
    // shown as the nearest limit.
    copiesBox->setRange(1, StationPrintSettings::MaxCopies);
    auto offsetBox = [station](const char* name, int x, int y) {
        auto* box = new QDoubleSpinBox(station);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(x, y, 96, 24);
        box->setRange(-StationPrintSettings::MaxOffsetMm, StationPrintSettings::MaxOffsetMm);
        // The box rounds to this precision, so offsets are held in tenths of a millimetre, while
        // the arrows move by half a millimetre.
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" 毫米"));
        box->setToolTip(QStringLiteral("预印表单对不齐时，整页向右（左偏移）或向下（上偏移）移动；负数向左或向上"));
        return box;
    };
    stationLabel(QStringLiteral("左偏移："), 82);
    leftOffsetBox = offsetBox("LeftOffsetBox", 102, 82);
    stationLabel(QStringLiteral("上偏移："), 112);
    topOffsetBox = offsetBox("TopOffsetBox", 102, 112);
    stationLabel(QStringLiteral("页面："), 142);
    pageSetupLabel = new QLabel(station);
    pageSetupLabel->setObjectName(QStringLiteral("PageSetupLabel"));
    pageSetupLabel->setGeometry(102, 142, 110, 24);
    forgetPageSetupButton = new QPushButton(QStringLiteral("使用模板页面"), station);
    forgetPageSetupButton->setObjectName(QStringLiteral("ForgetPageSetupButton"));
    forgetPageSetupButton->setAutoDefault(false);
    forgetPageSetupButton->setGeometry(212, 142, 86, 24);
    forgetPageSetupButton->setToolTip(QStringLiteral("不再使用在打印预览中保存的页面设置，按报表模板的纸张打印"));
    testPrintButton = new QPushButton(QStringLiteral("测试打印"), station);
    testPrintButton->setObjectName(QStringLiteral("TestPrintButton"));
    testPrintButton->setAutoDefault(false);
    testPrintButton->setGeometry(198, 52, 94, 24);
    testPrintButton->setToolTip(
        QStringLiteral("用上面的打印机和偏移打印一份样张（最后一张单据或示例数据），不计打印次数"));

    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    saveButton->setAutoDefault(false);
    saveButton->setGeometry(114, 360, 92, 30);
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    cancelButton->setAutoDefault(false);
    cancelButton->setGeometry(212, 360, 92, 30);

    connect(saveButton, &QPushButton::clicked, this, &PrintStyleEditDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(testPrintButton, &QPushButton::clicked, this, &PrintStyleEditDialog::testPrintClick);
    // Drops the kept paper in this dialog only. stored_ still has it, so cancelling changes
    // nothing and a save sees the difference and writes it.
    connect(forgetPageSetupButton, &QPushButton::clicked, this, [this] {
        pageLayout_.reset();
        showPageSetup();
    });
    connect(styleTypeBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Changes of the type made before the dialog is on screen must not touch the title or the
        // focus.
        if (!isVisible())
            return;
        titleEdit->setText(text);
        focusName();
    });
    logon::EnterMovesFocus({styleTypeBox, styleNameEdit, titleEdit, printFileEdit, saveButton});
    // With auto-default off, Enter needs its own handler on each button. The pointer is captured
    // by value because the loop variable is gone when the key is pressed; click() does nothing on
    // a disabled button.
    for (QPushButton* b : {saveButton, cancelButton, testPrintButton, forgetPageSetupButton})
        logon::OnEnter(b, [b] { b->click(); });

    // Only an existing style has an id to read settings by. In new mode stored_ keeps its
    // defaults, and those are what save() compares with.
    if (mode_ == Mode::Change)
        stored_ = printing::ReadStationPrintSettings(installation().programDir, style_.recId);
    // A working copy: the button can clear it while stored_ stays as it was read.
    pageLayout_ = stored_.pageLayout;
    showStationSettings();
}

void PrintStyleEditDialog::showStationSettings()
{
    printerBox->clear();
    // The item data, not the caption, is the printer's name. Empty data stands for the system
    // default, and as the first item this one is current unless a stored name replaces it.
    printerBox->addItem(QStringLiteral("系统默认打印机"), QString());
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printerBox->addItem(name, name);
    if (!stored_.printerName.isEmpty()) {
        // Looked up by data because captions can differ from names. Without the added entry for a
        // printer not found here, the box would stay on the system default and the next save would
        // overwrite the stored name.
        int index = printerBox->findData(stored_.printerName);
        if (index < 0) {
            // kept, and said: another station's printer, or one switched off
            printerBox->addItem(QStringLiteral("%1（本机找不到）").arg(stored_.printerName), stored_.printerName);
            index = printerBox->count() - 1;
        }
        printerBox->setCurrentIndex(index);
    }
    copiesBox->setValue(stored_.copies);
    leftOffsetBox->setValue(stored_.leftOffsetMm);
    topOffsetBox->setValue(stored_.topOffsetMm);
    showPageSetup();
}

// Brings caption, tooltip and button in line with pageLayout_. It must run after each change of
// that member; the button can be pressed only while there is a layout to drop.
void PrintStyleEditDialog::showPageSetup()
{
    pageSetupLabel->setText(pageLayout_ ? printing::PageLayoutCaption(*pageLayout_) : QStringLiteral("按报表模板"));
    pageSetupLabel->setToolTip(pageLayout_ ? QStringLiteral("在打印预览中为本机保存的页面设置") : QString());
    forgetPageSetupButton->setEnabled(pageLayout_.has_value());
}

StationPrintSettings PrintStyleEditDialog::stationSettings() const
{
    StationPrintSettings settings;
    // Takes the data and not the text, so the note added to a missing printer's caption never
    // becomes part of its name.
    settings.printerName = printerBox->currentData().toString();
    settings.copies = copiesBox->value();
    settings.leftOffsetMm = leftOffsetBox->value();
    settings.topOffsetMm = topOffsetBox->value();
    settings.pageLayout = pageLayout_;
    return settings;
}

// Picks the template a test print loads: the style's own file in change mode, the chosen file for
// an import (type code 1), otherwise the sample. The result may name no existing file;
// testPrintClick() checks that.
QString PrintStyleEditDialog::templateToTry() const
{
    if (mode_ == Mode::Change)
        return StyleFilePath(style_.printFile);
    return typeCode_ == 1 ? sourceFile_ : SampleTemplatePath();
}

void PrintStyleEditDialog::testPrintClick()
{
    const QString path = templateToTry();
    report::Report report;
    const report::LoadResult loaded = report.loadFromFile(path);
    // A file that fails to load is reported with the loader's own message; one that is simply
    // absent is recognised by existed in the next check and gets the missing template message.
    if (!loaded.ok) {
        InfoBox(loaded.message);
        return;
    }
    if (path.isEmpty() || !loaded.existed) {
        InfoBox(printing::MissingTemplateMessage());
        return;
    }
    // Uses the title as typed now, so it can be judged on paper before anything is saved.
    const report::PreparedReport prepared = printing::PrepareDesignPreview(report.tpl(), titleEdit->text());
    if (!prepared.ok()) {
        InfoBox(prepared.error);
        return;
    }
    // one sheet is enough to see where the form's fields fall
    StationPrintSettings settings = stationSettings();
    // Changes the local copy only; the number in the copies box still counts for a save.
    settings.copies = 1;
    printing::reportPrinter().print(
        prepared, PrintJob{QStringLiteral("测试打印 - %1").arg(styleNameEdit->text()), style_.recId, settings});
}

void PrintStyleEditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    {
        // Clearing and refilling the box changes its current text, which would otherwise run the
        // handler that overwrites the title and moves the focus. The inner block ends the silence
        // once the box is filled.
        const QSignalBlocker quiet(styleTypeBox);
        styleTypeBox->clear();
        styleTypeBox->addItem(StyleType);
        styleTypeBox->setCurrentIndex(0);
    }
    if (mode_ == Mode::Change) {
        styleNameEdit->setText(style_.styleName);
        titleEdit->setText(style_.titleName);
        printFileEdit->setText(style_.printFile);
        defaultStyleCheck->setChecked(style_.defaultStyle);
    } else {
        // The name stays empty for the user to fill in; only the title gets a starting value.
        titleEdit->setText(StyleType);
    }
    styleTypeBox->setEnabled(false);
    focusName();
}

void PrintStyleEditDialog::focusName()
{
    // Focus without a selection and with the cursor at the end, so that typing extends the name
    // instead of replacing it.
    styleNameEdit->setFocus();
    styleNameEdit->deselect();
    styleNameEdit->setCursorPosition(styleNameEdit->text().size());
}

void PrintStyleEditDialog::save()
{
    const PrintStyleInput input{styleNameEdit->text(), titleEdit->text(), defaultStyleCheck->isChecked()};
    // Three ways to store: change the existing row, with the old name passed beside the new input;
    // add a style from the imported file (type code 1); or add one from the sample template.
    const StyleSaveResult result = mode_ == Mode::Change
        ? ChangePrintStyle(ProgramConnection(), style_.recId, style_.styleName, input)
        : typeCode_ == 1 ? AddPrintStyle(ProgramConnection(), input, sourceFile_, TemplateForImport(sourceFile_))
                         : AddPrintStyle(ProgramConnection(), input);
    // On failure the dialog stays open with everything typed still in place. The cursor goes to
    // the name only when the name was the cause.
    if (!result.ok()) {
        InfoBox(StyleSaveMessage(result));
        if (result.error == StyleSaveError::EmptyName || result.error == StyleSaveError::DuplicateName)
            focusName();
        return;
    }
    // Set before the station settings are written: the style is stored by now, and the opener has
    // to reload its list even if that second step fails.
    Saved = true;
    SavedRecId = result.recId;
    SavedPrintFile = mode_ == Mode::Change ? style_.printFile : result.printFile;
    const StationPrintSettings station = stationSettings();
    // Compared as a whole with what was read, so opening and saving without touching these boxes
    // writes nothing. Raising copies from 1 to 2, or dropping the kept paper, is enough to write
    // them all.
    if (!(station == stored_)) {
        try {
            printing::WriteStationPrintSettings(installation().programDir, result.recId, station);
        } catch (const std::exception& e) {
            InfoBox(QStringLiteral("样式已保存，但本机打印设置没有保存：\n") + QString::fromStdString(e.what()));
        }
    }
    // Reached even when the station settings could not be written, since the style itself is saved
    // and the user has been told.
    accept();
}
