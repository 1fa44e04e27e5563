/*
 * Decides how a QVariant is handed to the store and throws for what cannot be bound. Connection
 * checks the number of values with checkValueCount, then asks boundKind for each value and calls
 * boundInteger only for the Integer kind, whose range has been checked by then.
 */
#include "db/Binding.h"

#include "db/DbError.h"

#include <limits>

namespace db {

BoundKind boundKind(const QVariant& value, int position)
{
    // In Qt 6 a QVariant that holds a null QString is not null itself, so it goes on to the text
    // case.
    if (!value.isValid() || value.isNull())
        return BoundKind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return BoundKind::Integer;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // boundInteger returns a signed 64-bit number: 9223372036854775808 would come out
        // negative.
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw DbError(QStringLiteral("SQL 语句的第 %1 个参数超出整数范围。").arg(position + 1));
        return BoundKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::Float;
    case QMetaType::QString:
        refuseUnstorableText(value.toString());
        return BoundKind::Text;
    case QMetaType::QByteArray:
        return BoundKind::Blob;
    default:
        throw DbError(
            QStringLiteral("SQL 语句的第 %1 个参数的类型（%2）不能绑定：只能绑定空值、整数、小数、文本和二进制数据。")
                .arg(position + 1)
                .arg(QString::fromLatin1(value.typeName())));
    }
}

qint64 boundInteger(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;
    return value.toLongLong();
}

void refuseUnstorableText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0)
            throw DbError(QStringLiteral("文本中含有无法保存的空字符（NUL），请删除后重试。"));
        const bool paired = QChar::isHighSurrogate(c)
            ? i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())
            : !QChar::isLowSurrogate(c);
        if (!paired)
            throw DbError(QStringLiteral("文本中含有无法保存的字符（不成对的代理字符），请删除后重试。"));
        // Steps over the low half of a pair just accepted; the next turn would otherwise take it
        // for an unpaired one and throw.
        if (QChar::isHighSurrogate(c))
            ++i;
    }
}

void checkValueCount(int placeholders, qsizetype values)
{
    if (placeholders != values)
        throw DbError(QStringLiteral("SQL 语句有 %1 个参数（?），却给了 %2 个值。").arg(placeholders).arg(values));
}

} // namespace db
