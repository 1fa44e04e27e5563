// kelvo: the weighing-bill program.
#include "bills/BillWindows.h"
#include "directory/DirectoryWindows.h"
#include "settings/SettingsWindows.h"
#include "shell/AppStartup.h"

int main(int argc, char* argv[])
{
    bills::RegisterBillWindows();
    directory::RegisterDirectoryWindows();
    settings::RegisterSettingsWindows();
    return shell::KelvoMain(argc, argv);
}
