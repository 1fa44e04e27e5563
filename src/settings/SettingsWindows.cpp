#include "settings/SettingsWindows.h"

#include "core/BillColumns.h"
#include "settings/TForm_PR_PrintConfig.h"
#include "settings/TForm_XT_Billconfig.h"
#include "settings/TForm_XT_GridConfig.h"
#include "settings/TForm_XT_MyConfig.h"
#include "shell/MainCommands.h"
#include "shell/TForm_Main.h"

#include <QTimer>

void RegisterSettingsWindows()
{
    RegisterCommand(QStringLiteral("N14"), [] {
        bool saved = false;
        {
            TForm_XT_Billconfig window(Form_Main);
            window.exec();
            saved = window.Saved;
        }
        if (saved && Form_Main)
            Form_Main->LoadTitle();
    });
    RegisterCommand(QStringLiteral("N5"), [] {
        TForm_PR_PrintConfig window(Form_Main);
        window.exec();
    });
    RegisterCommand(QStringLiteral("N4"), [] {
        bool saved = false;
        {
            TForm_XT_MyConfig dialog(Form_Main);
            dialog.exec();
            saved = dialog.Saved;
        }
        // The lock counts its new minutes from now.
        if (saved && Form_Main && Form_Main->LockTM->isActive())
            Form_Main->LockTM->start();
    });
}

bool ConfigureBillListColumns(QWidget* parent)
{
    TForm_XT_GridConfig dialog(BillListGridName(), BillListGridName(), parent);
    dialog.exec();
    return dialog.Saved;
}
