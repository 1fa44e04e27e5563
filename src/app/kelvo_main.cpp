// kelvo: the weighing-bill program.
#include "bills/BillWindows.h"
#include "directory/DirectoryWindows.h"
#include "shell/AppStartup.h"

int main(int argc, char* argv[])
{
    RegisterBillWindows();
    RegisterDirectoryWindows();
    return KelvoMain(argc, argv);
}
