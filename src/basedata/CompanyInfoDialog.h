#pragma once

#include "store/CompanyInfo.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The company details printed on the bills. Menu mode says "保存成功！"
// after a save; the start-up prompt (PromptMode) does not, calls its exit
// button "下次再说(&C)" and has no border icons.
class CompanyInfoDialog : public QDialog {
    Q_OBJECT
public:
    // owner: the main window; used only once the main window has been shown.
    explicit CompanyInfoDialog(QWidget* owner = nullptr);

    // Turns the dialog into the start-up prompt.
    void setPromptMode();

    bool ShowSaveMessage = true;
    bool Saved = false;

    QLineEdit* companyNameEdit = nullptr; // company name
    QLineEdit* contactEdit = nullptr; // contact person
    QLineEdit* telephoneEdit = nullptr; // telephone
    QLineEdit* faxEdit = nullptr; // fax
    QLineEdit* postcodeEdit = nullptr; // postcode
    QLineEdit* addressEdit = nullptr; // address
    QPlainTextEdit* profileEdit = nullptr;
    QPushButton* saveButton = nullptr; // save
    QPushButton* exitButton = nullptr; // exit

    void save();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int userinfoid_ = 0;
    bool loadedForThisOpening_ = false;
};
