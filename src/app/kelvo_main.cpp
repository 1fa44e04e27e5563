// kelvo: the weighing-bill program.
#include "bills/BillWindows.h"
#include "directory/DirectoryWindows.h"
#include "settings/SettingsWindows.h"
#include "shell/AppStartup.h"
#include "statistics/StatisticsWindows.h"
#include "weighing/WeighingWindows.h"

int main(int argc, char* argv[])
{
    bills::RegisterBillWindows();
    directory::RegisterDirectoryWindows();
    settings::RegisterSettingsWindows();
    weighing::RegisterWeighingWindows();
    statistics::RegisterStatisticsWindows();
    return shell::KelvoMain(argc, argv);
}
