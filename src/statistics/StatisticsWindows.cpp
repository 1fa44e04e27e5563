#include "statistics/StatisticsWindows.h"

#include "shell/MainCommands.h"
#include "statistics/StatisticsWindow.h"

void statistics::RegisterStatisticsWindows()
{
    ChildFormKind kind;
    kind.caption = StatisticsWindow::Caption();
    kind.menuEntry = QStringLiteral("N59");
    kind.create = [] { return new StatisticsWindow; };
    shell::RegisterChildForm(kind);
}
