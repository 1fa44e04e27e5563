#include "core/MainWindowState.h"

MainWindowState& mainWindowState()
{
    static MainWindowState state;
    return state;
}
