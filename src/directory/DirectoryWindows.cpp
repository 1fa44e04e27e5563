#include "directory/DirectoryWindows.h"

#include "directory/TForm_AA_BaseInfo.h"
#include "directory/TForm_AA_Staff.h"
#include "shell/MainCommands.h"
#include "shell/TForm_Main.h"

void RegisterDirectoryWindows()
{
    ChildFormKind staff;
    staff.caption = TForm_AA_Staff::Caption();
    staff.menuEntry = QStringLiteral("N37");
    staff.create = [] { return new TForm_AA_Staff; };
    RegisterChildForm(staff);

    RegisterCommand(QStringLiteral("N33"), [] {
        TForm_AA_BaseInfo window(Form_Main);
        window.exec();
    });
}
