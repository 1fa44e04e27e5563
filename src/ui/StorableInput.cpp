#include "ui/StorableInput.h"

#include "core/StorableText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace {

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

void ui::DropUnstorableInput(QLineEdit* box) { box->setValidator(new StorableTextValidator(box)); }

void ui::DropUnstorableInput(QComboBox* box)
{
    if (box->lineEdit())
        box->lineEdit()->setValidator(new StorableTextValidator(box->lineEdit()));
}
