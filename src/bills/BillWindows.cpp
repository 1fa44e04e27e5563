#include "bills/BillWindows.h"

#include "bills/TForm_SS_Sale.h"
#include "shell/TForm_Main.h"

void RegisterBillWindows()
{
    ChildFormKind entry;
    entry.caption = TForm_SS_Sale::Caption();
    entry.create = [] { return new TForm_SS_Sale; };
    entry.maximised = true;
    entry.selectTabWhenActive = true;
    entry.closeMinimises = true;
    RegisterChildForm(entry);
}
