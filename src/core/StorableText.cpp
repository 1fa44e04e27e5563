#include "core/StorableText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

namespace {

bool isControl(char16_t c) { return c < 0x20 || c == 0x7f; }

// Every character is accepted; the ones that cannot be stored are taken out
// and the caret keeps its place among the rest.
class StorableTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        const QString cleaned = StorableText(input);
        if (cleaned.size() != input.size()) {
            pos -= input.left(pos).size() - StorableText(input.left(pos)).size();
            input = cleaned;
            pos = std::clamp(pos, 0, int(input.size()));
        }
        return Acceptable;
    }
};

} // namespace

QString StorableText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isControl(c))
            continue;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                result += text.at(i);
                result += text.at(++i);
            }
            continue;
        }
        if (QChar::isLowSurrogate(c))
            continue;
        result += text.at(i);
    }
    return result;
}

void DropUnstorableInput(QLineEdit* box) { box->setValidator(new StorableTextValidator(box)); }

void DropUnstorableInput(QComboBox* box)
{
    if (box->lineEdit())
        box->lineEdit()->setValidator(new StorableTextValidator(box->lineEdit()));
}
