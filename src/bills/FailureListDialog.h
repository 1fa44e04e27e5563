#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "提示": the failures of a batch delete, one line per record that could not
// be deleted. Shown modally by its opener.
class FailureListDialog : public QDialog {
    Q_OBJECT
public:
    explicit FailureListDialog(QWidget* parent = nullptr);

    QPlainTextEdit* failureText = nullptr;
    QPushButton* exitButton = nullptr; // 退出(&C)

    // The whole failure text; its line breaks (CR LF or LF) split it into
    // lines, and a break at the end starts no further line.
    void setFailureText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
};

namespace bills {

// Shows the failure text modally over parent.
void ShowFailureList(const QString& text, QWidget* parent);

} // namespace bills
