#include "bills/BillWindows.h"

#include "bills/TForm_AA_OperatorLog.h"
#include "bills/TForm_SS_Edit1.h"
#include "bills/TForm_SS_History.h"
#include "bills/TForm_SS_Sale.h"
#include "bills/TForm_XT_SysLog.h"
#include "shell/TForm_Main.h"

#include <QApplication>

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
    entry.closeMinimises = true;
    entry.openAtStart = true;
    RegisterChildForm(entry);

    ChildFormKind history;
    history.caption = TForm_SS_History::Caption();
    history.menuEntry = QStringLiteral("N2");
    history.create = [] { return new TForm_SS_History; };
    RegisterChildForm(history);

    ChildFormKind sysLog;
    sysLog.caption = TForm_XT_SysLog::Caption();
    sysLog.menuEntry = QStringLiteral("N15");
    sysLog.create = [] { return new TForm_XT_SysLog; };
    RegisterChildForm(sysLog);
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

void ShowBillLog(int billId, int kind)
{
    TForm_AA_OperatorLog window(QApplication::activeWindow());
    window.LogBillId = billId;
    window.LogKind = kind;
    window.exec();
}
