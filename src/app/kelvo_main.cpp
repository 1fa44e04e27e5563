// kelvo: the weighing-bill program.
#include "shell/AppStartup.h"

int main(int argc, char* argv[]) { return KelvoMain(argc, argv); }
