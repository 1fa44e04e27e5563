// kelvo: the weighing-bill program.
#include "bills/BillWindows.h"
#include "shell/AppStartup.h"

int main(int argc, char* argv[])
{
    RegisterBillWindows();
    return KelvoMain(argc, argv);
}
