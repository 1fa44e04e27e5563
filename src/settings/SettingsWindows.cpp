#include "settings/SettingsWindows.h"

#include "core/BillColumns.h"
#include "settings/GridColumnsDialog.h"
#include "settings/PersonalSettingsDialog.h"
#include "settings/PrintConfigWindow.h"
#include "settings/SystemSettingsWindow.h"
#include "shell/MainCommands.h"
#include "shell/MainWindow.h"

#include <QTimer>

void settings::RegisterSettingsWindows()
{
    shell::RegisterCommand(QStringLiteral("N14"), [] {
        bool saved = false;
        {
            SystemSettingsWindow window(TheMainWindow);
            window.exec();
            saved = window.Saved;
        }
        if (saved && TheMainWindow)
            TheMainWindow->LoadTitle();
    });
    shell::RegisterCommand(QStringLiteral("N5"), [] {
        PrintConfigWindow window(TheMainWindow);
        window.exec();
    });
    shell::RegisterCommand(QStringLiteral("N4"), [] {
        bool saved = false;
        {
            PersonalSettingsDialog dialog(TheMainWindow);
            dialog.exec();
            saved = dialog.Saved;
        }
        // The lock counts its new minutes from now.
        if (saved && TheMainWindow && TheMainWindow->LockTM->isActive())
            TheMainWindow->LockTM->start();
    });
}

bool settings::ConfigureBillListColumns(QWidget* parent)
{
    GridColumnsDialog dialog(BillListGridName(), BillListGridName(), parent);
    dialog.exec();
    return dialog.Saved;
}
