#include "bills/BillWindows.h"

#include "bills/BillEditDialog.h"
#include "bills/BillEntryWindow.h"
#include "bills/BillLogDialog.h"
#include "bills/BillQueryWindow.h"
#include "bills/OpenWeighingsWindow.h"
#include "bills/SystemLogWindow.h"
#include "shell/MainWindow.h"

#include <QApplication>

void bills::RegisterBillWindows()
{
    ChildFormKind entry;
    entry.caption = BillEntryWindow::Caption();
    entry.menuEntry = QStringLiteral("N1");
    entry.create = [] {
        auto* window = new BillEntryWindow;
        if (TheMainWindow)
            QObject::connect(TheMainWindow, &MainWindow::operatorSwitched, window,
                [window](const QString&, const QString& now) { window->OperatorSwitched(now); });
        return window;
    };
    entry.closeMinimises = true;
    entry.openAtStart = true;
    shell::RegisterChildForm(entry);

    ChildFormKind history;
    history.caption = BillQueryWindow::Caption();
    history.menuEntry = QStringLiteral("N2");
    history.create = [] { return new BillQueryWindow; };
    shell::RegisterChildForm(history);

    ChildFormKind sysLog;
    sysLog.caption = SystemLogWindow::Caption();
    sysLog.menuEntry = QStringLiteral("N15");
    sysLog.create = [] { return new SystemLogWindow; };
    shell::RegisterChildForm(sysLog);

    ChildFormKind openWeighings;
    openWeighings.caption = OpenWeighingsWindow::Caption();
    openWeighings.menuEntry = OpenWeighingsWindow::MenuEntry();
    openWeighings.create = [] { return new OpenWeighingsWindow; };
    shell::RegisterChildForm(openWeighings);
}

void bills::CopyBillIntoEntry(int saleId)
{
    if (auto* entry = qobject_cast<BillEntryWindow*>(shell::OpenChildForm(BillEntryWindow::Caption())))
        entry->CopyBill(saleId);
}

bool bills::EditBill(int saleId, QWidget* parent)
{
    BillEditDialog dialog(parent);
    dialog.EditSaleId = saleId;
    dialog.exec();
    return dialog.EditSaved;
}

void bills::ShowBillLog(int billId, int kind)
{
    BillLogDialog window(QApplication::activeWindow());
    window.LogBillId = billId;
    window.LogKind = kind;
    window.exec();
}
