#pragma once

#include "store/PrintStyleStore.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "编辑样式": one print style. In new mode a save makes the style and its
// file "ss_sale<n>.fr3" from the source file (the sample template when
// there is none); in change mode it changes name, title and default mark of
// the style it was given. The only style type is "计量单". Saved and
// SavedRecId tell the opener what was written.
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
    QPushButton* saveButton = nullptr; // 保存(&S)
    QPushButton* cancelButton = nullptr; // 取消(&C)

    bool Saved = false;
    int SavedRecId = 0;
    QString SavedPrintFile;

    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusName();

    Mode mode_;
    int typeCode_;
    QString sourceFile_;
    PrintStyleRow style_;
};
