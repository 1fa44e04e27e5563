#pragma once

// Registers the bill windows with the main window: "单据录入" opens
// maximised as a tab whose close only minimises it.
void RegisterBillWindows();
