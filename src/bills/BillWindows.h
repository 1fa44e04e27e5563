#pragma once

class QWidget;

// Registers the bill windows with the main window: "单据录入" (menu entry
// N1) opens with the program, maximised, as a tab whose close only
// minimises it.
void RegisterBillWindows();

// The requests other windows make of the bill windows.

// Opens the bill entry window (or brings it forward) and starts a new bill
// holding a copy of bill saleId there.
void CopyBillIntoEntry(int saleId);

// Shows the edit window on bill saleId modally over parent; true when the
// bill was saved.
bool EditBill(int saleId, QWidget* parent);
