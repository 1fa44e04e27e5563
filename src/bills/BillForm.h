#pragma once

#include "store/BillValues.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

// The form both bill windows show: the caption bar, the station strip, the
// seven rows of boxes and the notice below them. Boxes carry the object
// names "BoxJLZ", "Edit1" ... "Edit21", "DateTimePicker1", "DateTimePicker2"
// and "BoxCZY".
class BillForm : public QWidget {
    Q_OBJECT
public:
    explicit BillForm(QWidget* parent = nullptr);

    QComboBox* BoxJLZ = nullptr;
    QComboBox* BoxCZY = nullptr;
    QDateEdit* billDateEdit = nullptr;
    QTimeEdit* billTimeEdit = nullptr;
    // The text box of a column of BillTextColumns().
    QLineEdit* edit(const QString& column) const { return edits_.value(column); }
    QLineEdit* carNumberEdit() const { return edit(QStringLiteral("carno")); }
    QLineEdit* billCodeEdit() const { return edit(QStringLiteral("billcode")); }

    BillValues values() const;
    void setValues(const BillValues& bill);
    void clearTexts();
    void setStationNames(const QStringList& names); // selects the first one
    void setStaffNames(const QStringList& names); // selects none
    void focusFirstField(); // carNumberEdit, caret at the end

    // Enter walks the boxes in the bill's order; at the end of the two
    // chains (卸货地点 and 开单人) it goes to what endOfChain() returns.
    void chainEnter(std::function<QWidget*()> endOfChain);

private:
    QHash<QString, QLineEdit*> edits_;
};

// The frame both bill windows share: the form and, below it, a bar for the
// window's buttons, in a column of the form's design width that two empty
// sides keep centred.
struct BillWindowFrame {
    BillForm* form = nullptr;
    QWidget* content = nullptr; // the column
    QHBoxLayout* bottomBar = nullptr;
};
namespace bills {

BillWindowFrame BuildBillWindow(QWidget* window);

// A button of the bottom bar; Enter on it, focused, presses it.
QPushButton* AddBarButton(const BillWindowFrame& frame, const QString& caption, const char* objectName);

} // namespace bills
