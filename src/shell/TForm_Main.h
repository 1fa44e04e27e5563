#pragma once

#include <QMainWindow>
#include <functional>

class PageControlEx;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolBar;
class StatusPanels;

// A kind of tabbed child window, registered by the folder that builds it.
// The main window opens it from its command (menu and toolbar), which stay
// disabled while no kind is registered under that caption.
struct ChildFormKind {
    QString caption;                     // "单据录入", "单据查询", "员工目录", "系统日志"
    std::function<QWidget*()> create;    // the window's content, parented by the main window
    bool maximised = false;              // opened maximised (the bill entry window)
    bool selectTabWhenActive = true;     // becomes active: its tab is selected
    bool closeMinimises = false;         // its close only minimises it; the tab stays
};
void RegisterChildForm(const ChildFormKind& kind);
void ClearChildFormKinds(); // tests

// The main window: menus, toolbar, the tab strip over the child windows,
// the status bar, the idle lock and the exit with its backup.
class TForm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_Main(QWidget* parent = nullptr);
    ~TForm_Main() override;

    static QString DefaultTitle(); // "Kelvo计量单打印软件15.0"

    QToolBar* ToolBar1 = nullptr;
    PageControlEx* pageControl = nullptr; // object name PageControlEx
    QMdiArea* MdiArea = nullptr;
    StatusPanels* StatusBar1 = nullptr;
    QTimer* LockTM = nullptr;
    bool UpgradeRequested = false;

    // Menu entries (object names as the component names).
    QAction *N7, *N14, *N15, *N11, *N12, *N3, *N28, *N30, *N29, *N31; // 系统
    QAction *N33, *N37;                                              // 基础数据
    QAction *N1, *N2;                                                // 业务
    QAction *N4, *N5, *N22, *N39, *N40;                              // 工具
    QAction *N41, *N43, *N45, *N46, *N48, *N49, *N52;                // 帮助

    // Tab strip routines.
    void ShowChildForm(bool select, const QString& caption);
    bool ActivateChildForm(const QString& caption);
    void AddChildTab();
    void CloseActiveChild();
    void CopyBillIntoEntry();
    // Opens the tabbed child window of a registered kind, or brings the open
    // one forward. Null when no such kind is registered.
    QMdiSubWindow* OpenChildForm(const QString& caption);
    QMdiSubWindow* findChildForm(const QString& caption) const;

    void LoadTitle();
    void LockTMTimer();

    // Commands.
    void N7Click();  // 公司信息
    void N14Click(); // 系统设置
    void N15Click(); // 系统日志
    void N11Click(); // 备份数据库
    void N12Click(); // 恢复数据库
    void N28Click(); // 更改登陆密码
    void N30Click(); // 更换操作员
    void N29Click(); // 离开锁定
    void N39Click(); // 安装目录
    void N40Click(); // 计算器
    void N43Click(); // 常见问题
    void N45Click(); // 自述文件
    void N46Click(); // 最新功能
    void N48Click(); // 官方网站
    void N49Click(); // 在线反馈
    void N52Click(); // 关于...

    // The web pages of the help menu.
    QString WebPage(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void FormShow();
    void tabSelected(int index);
    void showOperatorInStatusBar();
    void bringToFront(QMdiSubWindow* window);
    bool shownOnce_ = false;
};

// The main window of the run; null before it exists.
extern TForm_Main* Form_Main;

// The routines the child windows call; they do nothing without a main window.
void ShowChildForm(bool select, const QString& caption);
bool ActivateChildForm(const QString& caption);
void AddChildTab();
void CloseActiveChild();
void CopyBillIntoEntry();
