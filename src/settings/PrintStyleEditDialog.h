#pragma once

#include "printing/StationPrintSettings.h"
#include "store/PrintStyleStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "编辑样式": one print style. In new mode a save makes the style and its
// file "ss_sale<n>.fr3" from the source file (the sample template when
// there is none); in change mode it changes name, title and default mark of
// the style it was given. The only style type is "计量单". Saved and
// SavedRecId tell the opener what was written.
//
// Below, "本机打印设置": how the style prints on this computer (kelvo.ini,
// not the shared database): its printer among those the system offers
// ("系统默认打印机" for none), copies, left and top offsets in mm, and the
// paper kept from the preview, which "使用模板页面" drops. "测试打印" prints
// the style's template with the last saved bill (or sample values) once,
// on the chosen printer with the offsets shown, neither logged nor counted.
// A save writes them with the style, and only when they changed.
class PrintStyleEditDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Change };

    // typeCode: -1 for a new or changed style, 1 for an import (sourceFile
    // the file to import). style: the row to change (change mode).
    PrintStyleEditDialog(
        Mode mode, int typeCode, const QString& sourceFile, const PrintStyleRow& style, QWidget* parent = nullptr);

    QComboBox* styleTypeBox = nullptr; // 样式类型：
    QLineEdit* styleNameEdit = nullptr; // 样式名称：
    QLineEdit* titleEdit = nullptr; // 自定义标题：
    QLineEdit* printFileEdit = nullptr; // 打印文件：
    QCheckBox* defaultStyleCheck = nullptr; // 默认样式
    QComboBox* printerBox = nullptr; // 打印机：
    QSpinBox* copiesBox = nullptr; // 份数：
    QDoubleSpinBox* leftOffsetBox = nullptr; // 左偏移：
    QDoubleSpinBox* topOffsetBox = nullptr; // 上偏移：
    QLabel* pageSetupLabel = nullptr; // 页面：
    QPushButton* forgetPageSetupButton = nullptr; // 使用模板页面
    QPushButton* testPrintButton = nullptr; // 测试打印
    QPushButton* saveButton = nullptr; // 保存(&S)
    QPushButton* cancelButton = nullptr; // 取消(&C)

    bool Saved = false;
    int SavedRecId = 0;
    QString SavedPrintFile;

    void save();
    void testPrintClick();
    // What the boxes say now.
    StationPrintSettings stationSettings() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusName();
    void showStationSettings();
    void showPageSetup();
    QString templateToTry() const;

    Mode mode_;
    int typeCode_;
    QString sourceFile_;
    PrintStyleRow style_;
    StationPrintSettings stored_; // as kelvo.ini has them (defaults for a new style)
    std::optional<QPageLayout> pageLayout_; // kept paper, until dropped
};
