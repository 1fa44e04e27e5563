#pragma once

// What the windows below the shell need to know of the main window: whether
// it is shown (dialogs then take it as their owner) and the size of its
// work area (the list windows open at that size). Written by the main
// window; read and written on the user-interface thread only.
struct MainWindowState {
    bool shown = false;
    int clientWidth = 0;
    int clientHeight = 0;
};

// The one main window's state of the process.
MainWindowState& mainWindowState();
