// kelvo: the weighing-bill program.
#include "bills/BillWindows.h"
#include "settings/SettingsWindows.h"
#include "shell/AppStartup.h"

int main(int argc, char* argv[])
{
    RegisterBillWindows();
    RegisterSettingsWindows();
    return KelvoMain(argc, argv);
}
