#include "weighing/WeightCapture.h"

#include "core/MessageBoxes.h"
#include "weighing/StationScale.h"

#include <QLineEdit>
#include <QLocale>
#include <QShortcut>

#include <cmath>
#include <optional>

namespace {

// The number a box holds and its decimal places; nullopt when it holds no number.
struct Number {
    double value = 0;
    int decimals = 0;
};
std::optional<Number> numberIn(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const qsizetype point = trimmed.indexOf(u'.');
    return Number{value, point < 0 ? 0 : int(trimmed.size() - point - 1)};
}

} // namespace

QKeySequence WeightCapture::GrossKey() { return QKeySequence(Qt::Key_F2); }
QKeySequence WeightCapture::TareKey() { return QKeySequence(Qt::Key_F3); }
QString WeightCapture::GrossCaption() { return QStringLiteral("取总重 ") + GrossKey().toString(); }
QString WeightCapture::TareCaption() { return QStringLiteral("取皮重 ") + TareKey().toString(); }

WeightCapture::WeightCapture(StationScale& scale, QWidget* window, QLineEdit* gross, QLineEdit* tare, QLineEdit* net)
    : QObject(window), scale_(scale), gross_(gross), tare_(tare), net_(net)
{
    for (auto [key, box] : {std::pair{GrossKey(), gross}, std::pair{TareKey(), tare}}) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, box] { take(box); });
        // Any other text than the taken one, typed or set, is no longer the indicator's.
        connect(box, &QLineEdit::textChanged, this, [this, box](const QString& text) {
            if (taken_.contains(box) && taken_.value(box) != text)
                taken_.remove(box);
            if (scale_.settings().fillNetWeight)
                fillNet();
        });
    }
}

QString WeightCapture::refusal() const
{
    const std::optional<scale::Reading>& reading = scale_.reading();
    if (!scale_.connected() || !reading)
        return QStringLiteral("仪表未连接或没有读数，不能取重量。");
    switch (reading->kind) {
    case scale::Reading::Kind::Overload:
        return QStringLiteral("仪表超载，不能取重量。");
    case scale::Reading::Kind::Underload:
    case scale::Reading::Kind::Error:
        return QStringLiteral("仪表读数错误，不能取重量。");
    case scale::Reading::Kind::Weight:
        break;
    }
    if (!scale_.verdict().stable)
        return QStringLiteral("重量不稳定（动态），请等读数稳定后再取重量。");
    if (!scale_.verdict().capturable)
        return QStringLiteral("重量 %1 %2 低于最小称量 %3 %2，不能取重量。")
            .arg(reading->weightText(), reading->unit, QLocale::c().toString(scale_.settings().minWeight));
    return {};
}

bool WeightCapture::take(QLineEdit* box)
{
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        InfoBox(refused);
        return false;
    }
    const QString text = scale_.reading()->weightText();
    box->setText(text);
    taken_.insert(box, text);
    return true;
}

QString WeightCapture::weightSources() const
{
    QStringList parts;
    for (auto [name, box] : {std::pair{QStringLiteral("总重"), gross_}, std::pair{QStringLiteral("皮重"), tare_}}) {
        if (box->text().isEmpty())
            continue;
        parts << name + (taken_.contains(box) ? QStringLiteral("取自仪表") : QStringLiteral("手工录入"));
    }
    return parts.isEmpty() ? QString() : QStringLiteral("（") + parts.join(QStringLiteral("，")) + QStringLiteral("）");
}

void WeightCapture::fillNet()
{
    const std::optional<Number> gross = numberIn(gross_->text());
    const std::optional<Number> tare = numberIn(tare_->text());
    if (!gross || !tare)
        return;
    net_->setText(QString::number(gross->value - tare->value, 'f', std::max(gross->decimals, tare->decimals)));
}
