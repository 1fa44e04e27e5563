#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Changes the logged-in operator's own login password, or resets it to the
// empty password.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;
    QLineEdit* MaskEdit1 = nullptr; // old password
    QLineEdit* MaskEdit2 = nullptr; // new password
    QLineEdit* MaskEdit3 = nullptr; // new password again
    QPushButton* SpeedButton1 = nullptr; // "重置密码为空"
    QPushButton* BitBtn1 = nullptr; // save
    QPushButton* BitBtn2 = nullptr; // exit

    void BitBtn1Click();
    void SpeedButton1Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loadedForThisOpening_ = false;
};
