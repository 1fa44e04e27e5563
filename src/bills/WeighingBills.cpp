#include "bills/WeighingBills.h"

#include "store/BillStore.h"

CompletedWeighing CompleteWeighingIntoBill(db::Connection& connection, const OpenWeighing& open, BillValues bill,
    const Weighing& second, const QString& generatedCode)
{
    const std::optional<CombinedWeighings> weights = CombineWeighings(open.first, second);
    if (!weights) {
        CompletedWeighing refused;
        refused.bill.error
            = QStringLiteral("重量必须是数字：第一次称重 %1，这次 %2。").arg(open.first.weight, second.weight);
        return refused;
    }
    for (auto i = open.fields.cbegin(); i != open.fields.cend(); ++i)
        if (bill.text(i.key()).isEmpty())
            bill.texts.insert(i.key(), i.value());
    if (bill.text(QStringLiteral("carno")).isEmpty())
        bill.texts.insert(QStringLiteral("carno"), open.carNumber);
    FillBillWeights(bill.texts, *weights);
    bill.weightSources = QStringLiteral("（两次称重）");
    return CompleteOpenWeighing(connection, open.id, [&](db::Connection& c) {
        const NewBillResult saved = SaveNewBill(c, bill, generatedCode);
        return SavedBill{saved.saleId, saved.billCode, saved.error};
    });
}
