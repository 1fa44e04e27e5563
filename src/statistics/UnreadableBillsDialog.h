#pragma once

#include "store/StatisticsStore.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;

// "无法读数的单据": the bills of a statistics selection whose weight or fee
// texts the rule cannot read, with the texts (the unreadable ones marked
// red), to be exported; a modal dialog.
class UnreadableBillsDialog : public QDialog {
    Q_OBJECT
public:
    UnreadableBillsDialog(const std::vector<UnreadableBill>& bills, QWidget* parent = nullptr);

    QTableView* billView = nullptr;
    QStandardItemModel* billModel = nullptr;
};
