#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "我的设置": the logged-in operator's idle-lock minutes, preview before
// printing and print preview after saving a bill. A save writes the
// operator's row and the session at once; Esc and "退出(&C)" keep both as
// they were. Saved tells the opener that the session changed.
class PersonalSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit PersonalSettingsDialog(QWidget* parent = nullptr);

    QLineEdit* idleMinutesEdit = nullptr; // 离开锁定时间：
    QCheckBox* previewBeforePrintCheck = nullptr; // 打印单据前先预览
    QCheckBox* previewAfterSaveCheck = nullptr; // 保存单据后直接打印预览
    QPushButton* saveButton = nullptr; // 保存(&S)
    QPushButton* exitButton = nullptr; // 退出(&C)

    bool Saved = false;

    void save();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
