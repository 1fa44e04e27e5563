/*
 * Shows two editable tables, the settings and the numbering rules, each a model over its own copy
 * of rows loaded once in the constructor. Edits travel from a cell editor through its delegate
 * into setData(); yes/no cells skip the editor and are flipped by a double-click or, among the
 * rules, by Space. Each change of a rule emits dataChanged, which repaints the row and restarts
 * the timer behind the warning label. Saving first commits the editors still open, then hands the
 * loaded and the current rows together to the store, so the loaded lists must stay as they were
 * read.
 */
#include "settings/SystemSettingsWindow.h"
#include "core/ShareDM.h"

#include "base/Clock.h"
#include "core/MessageBoxes.h"
#include "ui/GridDelegate.h"
#include "ui/NoMinimise.h"
#include "ui/StorableInput.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor EvenRows(231, 242, 245);

// Even record numbers (the second row, the fourth, ...) are tinted where the
// cell can be changed; cells that cannot have the button face.
QVariant cellBackground(int row, bool editable, const QPalette& palette)
{
    // This test comes before the striping, so a locked cell has the button face on even and odd
    // records alike.
    if (!editable)
        return palette.button();
    // Rows count from 0 and records from 1: row 1 is record 2 and is tinted, row 2 is record 3 and
    // is not.
    if ((row + 1) % 2 == 0)
        return QBrush(EvenRows);
    // An invalid variant leaves the cell with the view's ordinary background.
    return {};
}

QIcon ellipsisIcon()
{
    QPixmap picture(16, 16);
    // A new pixmap starts with undefined contents, so it has to be filled before the dots are
    // drawn on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("…"));
    return QIcon(picture);
}

// Common set-up for the grids of both pages. The caller still has to set the model, the delegate
// and the column widths, the widths after the model because the columns come from it.
QTableView* grid(QWidget* parent, const char* name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A double-click toggles the switches, so it opens no editor.
    view->setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->setFixedWidth(12);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view->setWordWrap(false);
    return view;
}

} // namespace

// ---- the settings ("功能配置") ------------------------------------------------

class SystemSettingsWindow::SettingsModel : public QAbstractTableModel {
public:
    // The list is taken by value, so edits change the model's copy and the window's loaded list
    // keeps the values as read.
    SettingsModel(QList<AccountSetting> rows, const QPalette& palette, QObject* parent)
        : QAbstractTableModel(parent), rows_(std::move(rows)), palette_(palette)
    {
        setObjectName(QStringLiteral("Query2"));
    }

    const QList<AccountSetting>& rows() const { return rows_; }

    // A table has no rows below its cells, so a valid parent must give 0; the same holds for the
    // columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles{QStringLiteral("功能名称"), QStringLiteral("值"), QStringLiteral("说明")};
        // Other roles and the vertical header get nothing, which leaves the narrow strip at the
        // left without row numbers.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(section);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Column 1, the value, is the one column that opens an editor; name and remark can still
        // be selected.
        if (index.column() == 1)
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const AccountSetting& s = rows_[index.row()];
        // Both roles give the same text, so an editor starts with exactly what the cell shows.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (index.column()) {
            case 0:
                return s.name;
            case 1:
                return s.value;
            default:
                return s.remark;
            }
        }
        if (role == Qt::BackgroundRole)
            return cellBackground(index.row(), index.column() == 1, palette_);
        return {};
    }

    // Keeps the value as corrected (what a posted row gets).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Refusing here protects name and remark even when a caller does not ask flags() first.
        if (role != Qt::EditRole || index.column() != 1 || index.row() >= rows_.size())
            return false;
        AccountSetting& s = rows_[index.row()];
        // The correction gets the whole setting, not just the text, and its result is what is
        // stored; the cell can therefore show something other than what was typed.
        s.value = CorrectedSettingValue(s, value.toString());
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
        return true;
    }

private:
    QList<AccountSetting> rows_;
    QPalette palette_;
};

// ---- the numbering rules ("编号配置") --------------------------------------

class SystemSettingsWindow::RulesModel : public QAbstractTableModel {
public:
    // The order is also that of the header titles and of the column widths set in the window, and
    // typed() relies on BillMark to StartNo being neighbours. Count stays last: it is the number
    // of columns, here 8.
    enum Column { BillType, BillMark, CodeType, Separator, StartNo, NoType, DateSeparator, Example, Count };

    RulesModel(QList<NumberingRule> rows, const QPalette& palette, QObject* parent)
        : QAbstractTableModel(parent), rows_(std::move(rows)), palette_(palette)
    {
        setObjectName(QStringLiteral("Query6"));
    }

    // The rules as they are kept (corrected).
    QList<NumberingRule> rows() const
    {
        // The correction works on a copy, so asking for the rules while a cell is being edited
        // does not replace the unfinished text in the model.
        QList<NumberingRule> kept = rows_;
        for (NumberingRule& r : kept)
            r.rule = CorrectedRule(r.rule);
        return kept;
    }

    // The rows as posted: unknown code types and start numbers corrected.
    void post()
    {
        for (int row = 0; row < rows_.size(); ++row) {
            const BillCodeRule kept = CorrectedRule(rows_[row].rule);
            // Only a difference in one of these two fields replaces the rule. Unchanged rows emit
            // nothing, so leaving a cell without a correction does not restart the warning timer.
            if (kept.codetype != rows_[row].rule.codetype || kept.startno != rows_[row].rule.startno) {
                rows_[row].rule = kept;
                changedRow(row);
            }
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Count; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles{QStringLiteral("单据类型"), QStringLiteral("单据代号"),
            QStringLiteral("编号方式"), QStringLiteral("分隔符"), QStringLiteral("起始编号"),
            QStringLiteral("当日日期连续流水"), QStringLiteral("日期包含分隔符"), QStringLiteral("例子")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(section);
        return {};
    }

    // Columns 1 to 4 take text in an editor. The two switches, 5 and 6, are changed through
    // toggle() instead.
    static bool typed(int column) { return column >= BillMark && column <= StartNo; }
    // Wider than typed(): the switches are included, since they can be changed although no editor
    // opens on them.
    static bool looksEditable(int column) { return column != BillType && column != Example; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Leaving the flag off the switches keeps the view from opening a text editor on a tick.
        if (typed(index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const NumberingRule& r = rows_[index.row()];
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (index.column()) {
            case BillType:
                return r.billtype;
            case BillMark:
                return r.rule.billmark;
            case CodeType:
                return r.rule.codetype;
            case Separator:
                return r.rule.separator;
            case StartNo:
                return r.rule.startno;
            case NoType:
                return r.rule.notype ? QStringLiteral("√") : QString();
            case DateSeparator:
                return r.rule.dateseparator ? QStringLiteral("√") : QString();
            default:
                // The example is worked out anew at each request and stored nowhere, so a
                // dataChanged for the row is enough to refresh it. It uses the corrected rule
                // because the stored one may be half typed.
                return RuleExample(CorrectedRule(r.rule), Today());
            }
        }
        if (role == Qt::TextAlignmentRole && (index.column() == NoType || index.column() == DateSeparator))
            return int(Qt::AlignCenter);
        if (role == Qt::BackgroundRole)
            return cellBackground(index.row(), looksEditable(index.column()), palette_);
        // The item flags call the switches not editable, so the delegate is told separately which
        // cells should look changeable.
        if (role == GridDelegate::EditableLookRole)
            return looksEditable(index.column());
        return {};
    }

    // Keeps the part as it is being typed; the example shows the rule as it
    // will be kept. post() corrects the rule when the editor is left.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !typed(index.column()) || index.row() >= rows_.size())
            return false;
        BillCodeRule& r = rows_[index.row()].rule;
        const QString text = value.toString();
        switch (index.column()) {
        case BillMark:
            // Cut to the same 8 characters the editor allows, so a value set without the editor
            // keeps the limit too: "ABCDEFGHIJ" becomes "ABCDEFGH".
            r.billmark = text.left(8);
            break;
        case CodeType:
            // Stored unchecked, because a correction at each keystroke would fight with the
            // typing; post() does it later.
            r.codetype = text;
            break;
        case Separator:
            // At most one character; empty text gives an empty separator.
            r.separator = text.left(1);
            break;
        // typed() has let through columns 1 to 4 only, so what remains here is StartNo.
        default:
            r.startno = text;
            break;
        }
        changedRow(index.row());
        return true;
    }

    void toggle(int row, int column)
    {
        // An invalid index has row -1, which arrives here when the grid has no current cell; it is
        // ignored.
        if (row < 0 || row >= rows_.size())
            return;
        BillCodeRule& r = rows_[row].rule;
        if (column == NoType)
            r.notype = !r.notype;
        else if (column == DateSeparator)
            r.dateseparator = !r.dateseparator;
        else
            return;
        // Reached only when a switch was flipped. Other columns returned above, so a double-click
        // on them causes no repaint and no new check of the warning.
        changedRow(row);
    }

private:
    // The whole row: a range, so the editor that is typing into one of its
    // cells keeps its text.
    void changedRow(int row) { emit dataChanged(index(row, 0), index(row, Count - 1)); }

    // Between setData() and post() a rule in here can be unfinished; outside the model, read the
    // rules through rows().
    QList<NumberingRule> rows_;
    QPalette palette_;
};

// ---- the window -------------------------------------------------------------

SystemSettingsWindow::SystemSettingsWindow(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form_XT_Billconfig"));
    ui::KeepFromMinimising(this);
    setWindowTitle(QStringLiteral("系统设置"));
    setFixedSize(829, 468);

    // These lists stay untouched while the window is open: SaveClick() passes them on as the state
    // before the edits.
    loadedSettings_ = LoadAccountSettings(ProgramConnection());
    loadedRules_ = LoadNumberingRules(ProgramConnection());
    settings_ = new SettingsModel(loadedSettings_, palette(), this);
    rules_ = new RulesModel(loadedRules_, palette(), this);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));

    auto* settingsPage = new QWidget;
    auto* settingsLayout = new QVBoxLayout(settingsPage);
    settingsLayout->setContentsMargins(2, 2, 2, 2);
    settingsGrid = grid(settingsPage, "DBGridEh2");
    settingsGrid->setModel(settings_);
    settingsDelegate_ = new GridDelegate(settingsGrid);
    // The editor is built here, while the delegate moves the text between it and the model.
    settingsDelegate_->setEditorFactory([this](QWidget* parent, const QModelIndex&) -> QWidget* {
        auto* box = new QLineEdit(parent);
        box->setMaxLength(255);
        ui::DropUnstorableInput(box);
        // The ellipsis button asks for the value in a box of its own.
        QAction* more = box->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        more->setObjectName(QStringLiteral("EllipsisAction"));
        more->setToolTip(QStringLiteral("输入值"));
        connect(more, &QAction::triggered, box, [this, box] {
            const std::optional<QString> answer = InputBox(QStringLiteral("输入值"), QStringLiteral("值："));
            // Cancelling or answering with blanks leaves the value as it is; this box cannot be
            // used to empty a setting.
            if (!answer || answer->trimmed().isEmpty())
                return;
            box->setText(answer->trimmed());
            // setText() changes just the editor, so the answer is committed at once instead of
            // waiting for the cell to be left.
            settingsDelegate_->commitOpenEditor();
        });
        return box;
    });
    settingsGrid->setItemDelegate(settingsDelegate_);
    const int settingWidths[] = {245, 200, 330};
    for (int c = 0; c < 3; ++c)
        settingsGrid->setColumnWidth(c, settingWidths[c]);
    settingsLayout->addWidget(settingsGrid);
    pages->addTab(settingsPage, QStringLiteral("功能配置"));

    auto* rulesPage = new QWidget;
    auto* rulesLayout = new QVBoxLayout(rulesPage);
    rulesLayout->setContentsMargins(2, 2, 2, 2);
    rulesGrid = grid(rulesPage, "DBGridEh6");
    rulesGrid->setModel(rules_);
    rulesDelegate_ = new GridDelegate(rulesGrid);
    rulesDelegate_->setEditorFactory([this](QWidget* parent, const QModelIndex& index) -> QWidget* {
        // Every keystroke and every choice reaches the rule at once, so the
        // example follows the editing.
        if (index.column() == RulesModel::BillMark) {
            auto* box = new QLineEdit(parent);
            box->setMaxLength(8);
            ui::DropUnstorableInput(box);
            // textEdited comes from the user's typing and not from setText(), so filling the
            // editor writes nothing back. The combo box below lacks such a signal and needs checks
            // of its own.
            connect(box, &QLineEdit::textEdited, box, [this, box] { emit rulesDelegate_->commitData(box); });
            return box;
        }
        // The last choice stands for StartNo: BillMark has returned above and no other column
        // opens an editor.
        const QStringList& choices = index.column() == RulesModel::CodeType ? CodeTypeChoices()
            : index.column() == RulesModel::Separator                       ? SeparatorChoices()
                                                                            : StartNoChoices();
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Without this, Enter would add the typed text to the list of choices.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(choices);
        box->setCompleter(nullptr); // what is typed stays as typed
        box->setMaxVisibleItems(int(choices.size()));
        // One character for the separator matches the cut in setData(); a code type gets up to 6
        // characters and a start number up to 8.
        box->lineEdit()->setMaxLength(index.column() == RulesModel::Separator ? 1
                : index.column() == RulesModel::CodeType                      ? 6
                                                                              : 8);
        ui::DropUnstorableInput(box);
        connect(box, &QComboBox::currentTextChanged, box, [this, box] {
            // currentTextChanged also fires when the program sets the text. Both checks are needed
            // so that only changes in the editor now open, made after it was filled, reach the
            // rule.
            if (rulesDelegate_->openEditor() == box && !rulesDelegate_->fillingEditor())
                emit rulesDelegate_->commitData(box);
        });
        return box;
    });
    rulesGrid->setItemDelegate(rulesDelegate_);
    // leaving a cell posts the row (after the view let go of the editor:
    // connected after the view's own handler)
    connect(rulesDelegate_, &QAbstractItemDelegate::closeEditor, rules_, [this] { rules_->post(); });
    // One width for each column in the order of the enum. The loop runs to Count, so a new column
    // needs its width here as well.
    const int ruleWidths[] = {100, 70, 110, 60, 90, 115, 100, 125};
    for (int c = 0; c < RulesModel::Count; ++c)
        rulesGrid->setColumnWidth(c, ruleWidths[c]);
    rulesLayout->addWidget(rulesGrid, 1);
    LabelWarning = new QLabel(rulesPage);
    LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
    LabelWarning->setStyleSheet(QStringLiteral("color: red;"));
    LabelWarning->setWordWrap(true);
    rulesLayout->addWidget(LabelWarning);
    pages->addTab(rulesPage, QStringLiteral("编号配置"));

    saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    exitButton = new QPushButton(QStringLiteral("退出(&C)"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {saveButton, exitButton}) {
        // Push buttons in a dialog otherwise react to Enter, which would save or close the window
        // while someone is working in a grid.
        b->setAutoDefault(false);
        b->setFixedSize(96, 30);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    // Ctrl+Tab changes the page from inside a grid too (the grids keep Tab
    // for their cells)
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
        auto* shortcut = new QShortcut(keys, this);
        // With two pages, 1 minus the index swaps them: 0 becomes 1 and 1 becomes 0. All three key
        // combinations therefore do the same; a third page would need another rule.
        connect(shortcut, &QShortcut::activated, this, [this] { pages->setCurrentIndex(1 - pages->currentIndex()); });
    }
    // the keyboard goes on in the grid of the page chosen
    connect(pages, &QTabWidget::currentChanged, this,
        [this](int page) { (page == 0 ? settingsGrid : rulesGrid)->setFocus(Qt::OtherFocusReason); });
    connect(saveButton, &QPushButton::clicked, this, &SystemSettingsWindow::SaveClick);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(settingsGrid, &QAbstractItemView::doubleClicked, this, &SystemSettingsWindow::settingDoubleClicked);
    connect(rulesGrid, &QAbstractItemView::doubleClicked, this, &SystemSettingsWindow::ruleDoubleClicked);
    rulesGrid->installEventFilter(this);

    // The warning reads the rule's table: once the editing pauses.
    warningTimer_ = new QTimer(this);
    warningTimer_->setSingleShot(true);
    // Each change starts the 300 ms anew. Five keystrokes 100 ms apart cause one check, 300 ms
    // after the last of them, rather than five.
    warningTimer_->setInterval(300);
    connect(warningTimer_, &QTimer::timeout, this, &SystemSettingsWindow::updateWarning);
    connect(rules_, &QAbstractItemModel::dataChanged, warningTimer_, qOverload<>(&QTimer::start));
    // The timer starts only on a change, so the rules as loaded are checked directly here.
    updateWarning();
    // An empty table has no cell to make current.
    if (settings_->rowCount() > 0)
        settingsGrid->setCurrentIndex(settings_->index(0, 1));
    settingsGrid->setFocus(); // the keys go to the values from the start
    // Done while this page is hidden, so the keyboard lands on an editable cell when the page is
    // first chosen.
    if (rules_->rowCount() > 0)
        rulesGrid->setCurrentIndex(rules_->index(0, RulesModel::BillMark));
}

QList<AccountSetting> SystemSettingsWindow::Settings() const { return settings_->rows(); }

QList<NumberingRule> SystemSettingsWindow::Rules() const { return rules_->rows(); }

void SystemSettingsWindow::settingDoubleClicked(const QModelIndex& index)
{
    // The column test also stops an invalid index, whose column is -1. Settings that are not
    // yes/no are left to their editor.
    if (index.column() != 1 || !settings_->rows().value(index.row()).isYesNo())
        return;
    // Going through setData() gives the flipped value the same correction and repaint as a typed
    // one.
    settings_->setData(index, ToggledSettingValue(index.data(Qt::EditRole).toString()), Qt::EditRole);
}

void SystemSettingsWindow::ruleDoubleClicked(const QModelIndex& index) { rules_->toggle(index.row(), index.column()); }

bool SystemSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Space toggles a switch of the rules too: the keyboard's double-click.
    if (watched == rulesGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const QModelIndex current = rulesGrid->currentIndex();
        // Without a current cell the column is -1 and matches neither switch. On other columns
        // Space goes on to the view, where it can start an editor.
        if (current.column() == RulesModel::NoType || current.column() == RulesModel::DateSeparator) {
            rules_->toggle(current.row(), current.column());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SystemSettingsWindow::updateWarning()
{
    QStringList lines;
    // rows() gives the corrected rules, so the warning speaks of what would be saved and not of
    // half-typed text. Each rule is checked through the database connection, which is why this
    // waits for a pause in the editing.
    for (const NumberingRule& rule : rules_->rows())
        if (const QString line = NumberingRuleWarning(ProgramConnection(), rule); !line.isEmpty())
            lines << line;
    LabelWarning->setText(lines.join(QLatin1Char('\n')));
    // A hidden label takes no room in the layout, so the grid gets the full height when there is
    // nothing to warn about.
    LabelWarning->setVisible(!lines.isEmpty());
    // seen from the other page too
    pages->setTabIcon(1, lines.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxWarning));
}

void SystemSettingsWindow::SaveClick()
{
    // Text in an open editor may not have reached the model yet. Both commits must come before
    // Settings() and Rules() are read, or the last entry would be missing from the save.
    settingsDelegate_->commitOpenEditor();
    rulesDelegate_->commitOpenEditor();
    const QString error
        = SaveSystemSettings(ProgramConnection(), loadedSettings_, Settings(), loadedRules_, Rules(), Today());
    // An empty text means success. On an error the window stays open with all edits in place, so
    // the user can correct them and save again.
    if (!error.isEmpty()) {
        InfoBox(QStringLiteral("保存失败！\n") + error);
        return;
    }
    // Set on success alone and before the dialog closes, so the caller can read it once the window
    // is gone.
    Saved = true;
    accept();
}
