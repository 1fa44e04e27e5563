#pragma once

class QWidget;

namespace bills {

// Registers the bill windows with the main window: "单据录入" (menu entry
// N1) opens with the program as a tab whose close only
// minimises it; "单据查询" (N2) and "系统日志" (N15, administrators only by
// the command table) open as tabs that close for good.
void RegisterBillWindows();

// The requests other windows make of the bill windows.

// Opens the bill entry window (or brings it forward) and starts a new bill
// holding a copy of bill saleId there.
void CopyBillIntoEntry(int saleId);

// Shows the edit window on bill saleId modally over parent; true when the
// bill was saved.
bool EditBill(int saleId, QWidget* parent);

// Shows the operation log rows of one bill (kind 1: billId is a saleid)
// modally, in the order they were written.
void ShowBillLog(int billId, int kind);

} // namespace bills
