#pragma once

#include "store/SystemSettingsStore.h"

#include <QDialog>

class GridDelegate;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

// "系统设置": the settings of xt_accountset ("功能配置") and the numbering
// rules of xt_billconfig ("编号配置"). Edits stay in the window, corrected
// silently as they are made; "保存(&S)" writes them in one short
// transaction and closes, every other way out writes nothing. Nothing of
// the database is held while the window is open, so other stations save
// their bills meanwhile. "例子" is the first code a rule gives today and
// follows every change of the rule; a rule whose sequence number is near
// the end of its width, or past it, is named under the rules.
class SystemSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SystemSettingsWindow(QWidget* parent = nullptr);

    QTabWidget* pages = nullptr; // "功能配置", "编号配置"
    QTableView* settingsGrid = nullptr; // the settings, over the model named "Query2"
    QTableView* rulesGrid = nullptr; // the rules, over the model named "Query6"
    QLabel* LabelWarning = nullptr; // rules near the end of their width
    QPushButton* saveButton = nullptr; // 保存(&S)
    QPushButton* exitButton = nullptr; // 退出(&C)

    bool Saved = false;

    // The values as the window holds them now.
    QList<AccountSetting> Settings() const;
    QList<NumberingRule> Rules() const;

    void SaveClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settingDoubleClicked(const QModelIndex& index);
    void ruleDoubleClicked(const QModelIndex& index);
    void updateWarning();

    class SettingsModel;
    class RulesModel;
    SettingsModel* settings_ = nullptr;
    RulesModel* rules_ = nullptr;
    GridDelegate* settingsDelegate_ = nullptr;
    GridDelegate* rulesDelegate_ = nullptr;
    QTimer* warningTimer_ = nullptr;
    QList<AccountSetting> loadedSettings_;
    QList<NumberingRule> loadedRules_;
};
