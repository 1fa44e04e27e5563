#pragma once

#include "shell/MainCommands.h"

#include <QMainWindow>
#include <functional>

class PageControlEx;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolBar;
class StatusPanels;

// The main window: menus, toolbar, the tab strip over the child windows,
// the status bar, the idle lock and the exit with its backup.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString DefaultTitle(); // "Kelvo计量单打印软件15.0"

    QToolBar* toolBar = nullptr;
    PageControlEx* pageControl = nullptr; // object name PageControlEx
    QMdiArea* MdiArea = nullptr;
    StatusPanels* statusPanels = nullptr;
    QTimer* LockTM = nullptr;
    QTimer* DayTM = nullptr; // renews the calendar line when the date changes
    bool UpgradeRequested = false;

    // The menu entry of a command of MainMenuCommands() ("N14").
    QAction* command(const QString& objectName) const;

    // Tab strip routines.
    void ShowChildForm(bool select, const QString& caption);
    bool ActivateChildForm(const QString& caption);
    void AddChildTab();
    void CloseActiveChild();
    // Opens the tabbed child window of a registered kind, or brings the open
    // one forward. Null when no such kind is registered.
    QMdiSubWindow* OpenChildForm(const QString& caption);
    QMdiSubWindow* findChildForm(const QString& caption) const;

    void LoadTitle();
    void LockTMTimer();

    // Commands of the main window itself.
    void showCompanyInfo(); // 公司信息
    void changePassword(); // 更改登陆密码
    void switchOperator(); // 更换操作员
    void lockNow(); // 离开锁定
    void showAbout(); // 关于...

    // The web pages of the help menu.
    QString WebPage(const QString& path) const;

    // Writes the operator's name and type into the status bar (after a
    // login, or when the staff directory changed the operator's own row).
    void showOperatorInStatusBar();

signals:
    // Another operator logged in through "更换操作员".
    void operatorSwitched(const QString& previousOperator, const QString& newOperator);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    std::function<void()> runnerOf(const QString& objectName);
    void runGuarded(const MenuCommand& command, const std::function<void()>& run);
    void buildToolBar();
    void FormShow();
    void tabSelected(int index);
    void bringToFront(QMdiSubWindow* window);
    void showToday();
    void layoutStatusPanels();
    void childActivated(QMdiSubWindow* window);
    void childStateChanged(QMdiSubWindow* window, Qt::WindowStates now);
    bool shownOnce_ = false;
};

// The main window of the run; null before it exists.
extern MainWindow* TheMainWindow;

namespace shell {

// The routines the child windows call; they do nothing without a main window.
void ShowChildForm(bool select, const QString& caption);
bool ActivateChildForm(const QString& caption);
void AddChildTab();
void CloseActiveChild();
// Opens the tabbed child window of a registered kind, or brings the open one
// forward; its content widget, null without a main window or such a kind.
QWidget* OpenChildForm(const QString& caption);
// The window a kind created, inside the frame (and scroll area) that holds it.
QWidget* ChildFormContent(QMdiSubWindow* window);
// Closes a tabbed child window the way its close box does (its frame; the
// window itself when it is shown on its own): Esc and "退出" of the windows.
void CloseChildForm(QWidget* content);

} // namespace shell
