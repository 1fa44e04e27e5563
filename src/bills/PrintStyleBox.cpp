#include "bills/PrintStyleBox.h"
#include "core/ShareDM.h"

#include "store/BillStore.h"
#include "store/PrintStyleStore.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace bills;

void bills::FillPrintStyleBox(QComboBox* box)
{
    const QVariant chosen = box->currentIndex() >= 0 ? box->currentData() : QVariant();
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& [name, recId] : LoadPrintStyles(ProgramConnection()))
        box->addItem(name, recId);
    const int again = chosen.isValid() ? box->findData(chosen) : -1;
    box->setCurrentIndex(again >= 0 ? again : (box->count() > 0 ? 0 : -1));
}

void bills::FollowPrintStyles(QComboBox* box)
{
    QObject::connect(&printStyleEvents(), &PrintStyleEvents::changed, box, [box] { FillPrintStyleBox(box); });
}
