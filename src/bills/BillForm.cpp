/*
 * Builds the bill form that the entry window and the edit dialog share, and the window frame
 * around it. The text boxes are generated from the column table and kept in edits_ under their
 * column names, so values() and setValues() carry a bill between boxes and BillValues without
 * naming each box. Station, operator, date and time have their own widgets and are handled apart.
 * The two windows add their own buttons to the frame and pass chainEnter the button where Enter
 * should end.
 */
#include "bills/BillForm.h"

#include "access/EnterKey.h"
#include "core/StorableText.h"
#include "ui/StorableInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int LabelWidth = 72;

QLabel* fieldLabel(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setFixedWidth(LabelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QFont pixelFont(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Enter in an editable combo box arrives at its line edit.
void onEnter(QWidget* box, std::function<void()> action)
{
    logon::OnEnter(box, action);
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        logon::OnEnter(combo->lineEdit(), action);
}

} // namespace

BillForm::BillForm(QWidget* parent) : QWidget(parent)
{
    setFont(pixelFont(font(), 12, false));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 4);
    outer->setSpacing(6);

    auto* title = new QLabel(QStringLiteral("计  量  单  信  息"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    title->setFont(pixelFont(font(), 20, true));
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);

    auto* stationStrip = new QHBoxLayout;
    stationStrip->addStretch(1);
    auto* stationLabel = new QLabel(QStringLiteral("计量站："), this);
    stationLabel->setStyleSheet(QStringLiteral("color: red;"));
    stationStrip->addWidget(stationLabel);
    BoxJLZ = new QComboBox(this);
    BoxJLZ->setObjectName(QStringLiteral("BoxJLZ"));
    BoxJLZ->setEditable(true);
    // A typed station name is accepted as text but does not become a new list entry on Enter.
    BoxJLZ->setInsertPolicy(QComboBox::NoInsert);
    BoxJLZ->setMaxVisibleItems(20);
    BoxJLZ->setMinimumWidth(200);
    ui::DropUnstorableInput(BoxJLZ);
    stationStrip->addWidget(BoxJLZ);
    outer->addLayout(stationStrip);

    // The rows of text boxes, left to right, as the column table orders them.
    QHBoxLayout* line = nullptr;
    int lineRow = -1;
    for (const BillColumn& column : BillTextBoxColumns()) {
        // A new line starts whenever the row number changes, so columns of one row must stand
        // together in the table: rows 0, 0, 1 give two lines, but 0, 1, 0 would give three. The
        // first column must not have row -1, or line would still be null below.
        if (column.formRow != lineRow) {
            line = new QHBoxLayout;
            line->setSpacing(4);
            outer->addLayout(line);
            lineRow = column.formRow;
        }
        line->addWidget(fieldLabel(column.formCaption, this));
        auto* box = new QLineEdit(this);
        box->setObjectName(column.boxName);
        box->setMaxLength(column.inputLimit);
        ui::DropUnstorableInput(box);
        // A wide box gets three times the stretch of a normal one in the same row.
        line->addWidget(box, column.wideBox ? 3 : 1);
        edits_.insert(column.column, box);
    }

    auto* last = new QHBoxLayout;
    last->setSpacing(4);
    last->addWidget(fieldLabel(QStringLiteral("日期："), this));
    billDateEdit = new QDateEdit(this);
    billDateEdit->setObjectName(QStringLiteral("DateTimePicker1"));
    billDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    billDateEdit->setCalendarPopup(true);
    last->addWidget(billDateEdit, 1);
    last->addWidget(fieldLabel(QStringLiteral("时间："), this));
    billTimeEdit = new QTimeEdit(this);
    billTimeEdit->setObjectName(QStringLiteral("DateTimePicker2"));
    billTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    last->addWidget(billTimeEdit, 1);
    last->addWidget(fieldLabel(QStringLiteral("开单人："), this));
    BoxCZY = new QComboBox(this);
    BoxCZY->setObjectName(QStringLiteral("BoxCZY"));
    BoxCZY->setEditable(true);
    BoxCZY->setInsertPolicy(QComboBox::NoInsert);
    BoxCZY->setMaxVisibleItems(20);
    ui::DropUnstorableInput(BoxCZY);
    last->addWidget(BoxCZY, 1);
    outer->addLayout(last);

    auto* notice
        = new QLabel(QStringLiteral("请核对箱重、箱号、提货号等有关信息，确认正确后离场，过后责任自负。"), this);
    notice->setObjectName(QStringLiteral("LabelNotice"));
    notice->setFont(pixelFont(font(), 14, true));
    notice->setAlignment(Qt::AlignCenter);
    outer->addSpacing(6);
    outer->addWidget(notice);
    outer->addStretch(1);

    // Tab follows the form's reading order too.
    QWidget* previous = BoxJLZ;
    // setTabOrder links two widgets at a time, so each box is tied to the one before it. Each name
    // in BillTextColumns needs a box here and in chainEnter.
    for (const QString& column : BillTextColumns()) {
        QWidget* next = edit(column);
        setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, billDateEdit);
    setTabOrder(billDateEdit, billTimeEdit);
    setTabOrder(billTimeEdit, BoxCZY);
}

// Texts are handed over exactly as they stand in the boxes, untrimmed; callers trim or check what
// they need.
BillValues BillForm::values() const
{
    BillValues bill;
    bill.texts.insert(QStringLiteral("unitname"), BoxJLZ->currentText());
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it)
        bill.texts.insert(it.key(), it.value()->text());
    bill.texts.insert(QStringLiteral("opname"), BoxCZY->currentText());
    bill.billdate = billDateEdit->date();
    bill.billtime = billTimeEdit->time();
    return bill;
}

void BillForm::setValues(const BillValues& bill)
{
    // Set as text rather than by index, so a station no longer in the list is still shown.
    BoxJLZ->setEditText(bill.text(QStringLiteral("unitname")));
    for (auto it = edits_.constBegin(); it != edits_.constEnd(); ++it)
        it.value()->setText(bill.text(it.key()));
    BoxCZY->setEditText(bill.text(QStringLiteral("opname")));
    // A date box cannot be empty: without a valid date the one already shown stays, while a
    // missing time becomes 00:00:00.
    if (bill.billdate.isValid())
        billDateEdit->setDate(bill.billdate);
    billTimeEdit->setTime(bill.billtime.isValid() ? bill.billtime : QTime(0, 0));
}

void BillForm::clearTexts()
{
    // as_const keeps the loop from detaching the shared Qt container and copying it.
    for (QLineEdit* box : std::as_const(edits_))
        box->clear();
}

void BillForm::setStationNames(const QStringList& names)
{
    BoxJLZ->clear();
    BoxJLZ->addItems(names);
    if (!names.isEmpty())
        BoxJLZ->setCurrentIndex(0);
    else
        BoxJLZ->setEditText(QString());
}

void BillForm::setStaffNames(const QStringList& names)
{
    // Saved first, because clear() empties the edit text as well. Index -1 then undoes the
    // selection Qt makes when items enter an empty box, and the typed name goes back in last.
    const QString typed = BoxCZY->currentText();
    BoxCZY->clear();
    BoxCZY->addItems(names);
    BoxCZY->setCurrentIndex(-1);
    BoxCZY->setEditText(typed);
}

void BillForm::focusFirstField()
{
    carNumberEdit()->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the text without selecting it, so typing adds to the plate instead of
    // replacing it.
    carNumberEdit()->end(false);
}

// endOfChain is called at each Enter, not once here, so the target can change with the state of
// the window: the entry window gives the save button before a save and the new-bill button after
// it. A null target leaves the focus where it is.
void BillForm::chainEnter(std::function<QWidget*()> endOfChain)
{
    auto moveTo = [](QWidget* target) { return [target] { target->setFocus(Qt::TabFocusReason); }; };
    QList<QWidget*> chain{BoxJLZ};
    for (const QString& column : BillTextColumns())
        chain.append(edit(column));
    // Links each box to its successor: three boxes give 0 to 1 and 1 to 2. The last one is joined
    // to the end target below, so Enter passes over date, time and operator, which form a short
    // chain of their own with the same end.
    for (int i = 0; i + 1 < chain.size(); ++i)
        onEnter(chain[i], moveTo(chain[i + 1]));
    auto toEnd = [endOfChain] {
        if (QWidget* target = endOfChain())
            target->setFocus(Qt::TabFocusReason);
    };
    onEnter(chain.last(), toEnd);
    onEnter(billDateEdit, moveTo(billTimeEdit));
    onEnter(billTimeEdit, moveTo(BoxCZY));
    onEnter(BoxCZY, toEnd);
}

// The window must not have a layout yet, since one is installed here. Widgets and layouts belong
// to their Qt parents; the returned frame only points to them.
BillWindowFrame bills::BuildBillWindow(QWidget* window)
{
    // Width and height of the form as designed.
    constexpr int ContentWidth = 912;
    constexpr int ContentHeight = 466;
    BillWindowFrame frame;
    frame.content = new QWidget(window);
    frame.content->setFixedWidth(ContentWidth);
    auto* column = new QVBoxLayout(frame.content);
    column->setContentsMargins(0, 0, 0, 0);
    frame.form = new BillForm(frame.content);
    column->addWidget(frame.form, 1);
    frame.bottomBar = new QHBoxLayout;
    frame.bottomBar->setContentsMargins(8, 4, 8, 8);
    column->addLayout(frame.bottomBar);

    // Two empty sides share what is left, so the form stays centred.
    auto* sides = new QHBoxLayout(window);
    sides->setContentsMargins(0, 0, 0, 0);
    // In a window 1112 pixels wide, the fixed 912 leave 100 on each side.
    sides->addStretch(1);
    sides->addWidget(frame.content);
    sides->addStretch(1);
    window->setMinimumSize(ContentWidth, ContentHeight);
    return frame;
}

QPushButton* bills::AddBarButton(const BillWindowFrame& frame, const QString& caption, const char* objectName)
{
    auto* button = new QPushButton(caption, frame.content);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setMinimumWidth(96);
    // Outside a QDialog, Qt turns this off by default, and Enter would then not press the focused
    // button at the end of the Enter chain.
    button->setAutoDefault(true);
    // Buttons line up in the order of the calls, so a caller that wants them on the right adds its
    // stretch to the bar first.
    frame.bottomBar->addWidget(button);
    return button;
}
