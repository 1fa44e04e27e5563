#include "bills/BillWindows.h"

#include "bills/TForm_SS_Edit1.h"
#include "bills/TForm_SS_Sale.h"
#include "shell/TForm_Main.h"

void RegisterBillWindows()
{
    ChildFormKind entry;
    entry.caption = TForm_SS_Sale::Caption();
    entry.menuEntry = QStringLiteral("N1");
    entry.create = [] {
        auto* window = new TForm_SS_Sale;
        if (Form_Main)
            QObject::connect(Form_Main, &TForm_Main::operatorSwitched, window,
                [window](const QString&, const QString& now) { window->OperatorSwitched(now); });
        return window;
    };
    entry.maximised = true;
    entry.selectTabWhenActive = true;
    entry.closeMinimises = true;
    entry.openAtStart = true;
    RegisterChildForm(entry);
}

void CopyBillIntoEntry(int saleId)
{
    if (auto* entry = qobject_cast<TForm_SS_Sale*>(OpenChildForm(TForm_SS_Sale::Caption())))
        entry->CopyBill(saleId);
}

bool EditBill(int saleId, QWidget* parent)
{
    TForm_SS_Edit1 dialog(parent);
    dialog.EditSaleId = saleId;
    dialog.exec();
    return dialog.EditSaved;
}
