#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Who may run a command of the main window; checked before the command
// does anything else.
enum class CommandRight {
    Everyone,
    Administrator, // denied with the standard message
    AdministratorCompany, // denied with the company variant of the message
};

// One entry of the main window's menus.
struct MenuCommand {
    QString objectName; // "N14": the toolbar and the tests find entries by it
    QString menu; // "系统(&S)"
    QString caption; // "系统设置"
    CommandRight right = CommandRight::Everyone;
    bool separatorBefore = false;
    QKeySequence shortcut;
    QString toolTip;
};

// A guarded command inside a window (a button or an item of its list's
// menu), with the right it needs.
struct WindowCommand {
    QString objectName; // the button's and the menu item's objectName
    QString window; // caption of the window it belongs to
    QString caption;
    CommandRight right = CommandRight::Everyone;
};

namespace shell {

// Every menu entry of the main window in menu order, with the right it
// needs: the one table the menus are built from. An entry is enabled when
// something runs it: the main window itself, a registered command or a
// registered child window.
const QList<MenuCommand>& MainMenuCommands();
const MenuCommand* FindMainMenuCommand(const QString& objectName);

// The guarded commands inside windows that the menus do not hold: the one
// table of their rights beside the menus'.
const QList<WindowCommand>& WindowCommands();
// True when the operator has the right; otherwise shows the denial message
// of its variant.
bool RequireRight(CommandRight right);
// Checks the right of that window command: true when it may run; otherwise
// the operator is shown the denial message. A name the table does not hold
// may run.
bool MayRunWindowCommand(const QString& objectName);

} // namespace shell

// A kind of tabbed child window, registered by the folder that builds it
// before the main window is created. Every child window is shown maximised,
// and its tab is highlighted whenever it is the active one.
struct ChildFormKind {
    QString caption; // "单据录入"; windows and tabs are matched by it
    QString menuEntry; // the command that opens it ("N1"), if any
    std::function<QWidget*()> create; // the window's content, parented by the main window
    bool closeMinimises = false; // its close only minimises it; the tab stays
    bool openAtStart = false; // opened as a tab when the main window is first shown
};
namespace shell {

void RegisterChildForm(const ChildFormKind& kind);
const ChildFormKind* FindChildFormKind(const QString& caption);
const QList<ChildFormKind>& ChildFormKinds();

// A command that runs a modal window or a piece of work, registered by the
// folder that builds it before the main window is created.
void RegisterCommand(const QString& menuEntry, std::function<void()> run);
std::function<void()> RegisteredCommand(const QString& menuEntry);

// Forgets every registration (tests).
void ClearRegistrations();

} // namespace shell
