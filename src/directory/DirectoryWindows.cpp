#include "directory/DirectoryWindows.h"

#include "directory/DictionaryWindow.h"
#include "directory/StaffDirectoryWindow.h"
#include "directory/VehicleWindow.h"
#include "directory/WeighingModeDialog.h"
#include "shell/MainCommands.h"
#include "shell/MainWindow.h"

void directory::RegisterDirectoryWindows()
{
    ChildFormKind staff;
    staff.caption = StaffDirectoryWindow::Caption();
    staff.menuEntry = QStringLiteral("N37");
    staff.create = [] { return new StaffDirectoryWindow; };
    shell::RegisterChildForm(staff);

    shell::RegisterCommand(QStringLiteral("N33"), [] {
        DictionaryWindow window(TheMainWindow);
        window.exec();
    });

    ChildFormKind vehicles;
    vehicles.caption = VehicleWindow::Caption();
    vehicles.menuEntry = VehicleWindow::MenuEntry();
    vehicles.create = [] { return new VehicleWindow; };
    shell::RegisterChildForm(vehicles);

    shell::RegisterCommand(WeighingModeDialog::MenuEntry(), [] {
        WeighingModeDialog dialog(TheMainWindow);
        dialog.exec();
    });
}
