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

    QComboBox* operatorBox = nullptr;
    QLineEdit* oldPasswordEdit = nullptr; // old password
    QLineEdit* newPasswordEdit = nullptr; // new password
    QLineEdit* repeatPasswordEdit = nullptr; // new password again
    QPushButton* clearPasswordButton = nullptr; // "重置密码为空"
    QPushButton* saveButton = nullptr; // save
    QPushButton* exitButton = nullptr; // exit

    void save();
    void clearPassword();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool loadedForThisOpening_ = false;
};
