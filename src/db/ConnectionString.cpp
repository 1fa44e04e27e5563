/*
 * Turns connection text into key/value entries and back. parse hands pairs to set, which files
 * them in entries_ under the lower-cased key and records new keys in order_. toString walks
 * order_, so pairs come out in first-insertion order rather than the map's sorted one. parse
 * reports no errors: a remainder without '=' ends the scan and is dropped.
 */
#include "db/ConnectionString.h"

namespace db {

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString result;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        // Quoting counts only directly after '='; there "x;""y" reads as x;"y, while an unquoted
        // value ends at the first ';' and keeps its spaces.
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            // Text between the closing quote and the next ';' is skipped.
            const int semi = text.indexOf(QLatin1Char(';'), i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (semi < 0 ? n : semi) - i);
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty())
            result.set(key, value);
    }
    return result;
}

// An absent key gives an empty string, the same as a key stored with no value.
QString ConnectionString::value(const QString& key) const { return entries_.value(key.toLower()).second; }

void ConnectionString::set(const QString& key, const QString& value)
{
    const QString lower = key.toLower();
    // A repeated key keeps its first position but takes the newest spelling and value.
    if (!entries_.contains(lower))
        order_.append(lower);
    entries_.insert(lower, {key, value});
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const QString& lower : order_) {
        const auto& [key, value] = entries_.value(lower);
        QString written = value;
        if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('='))
            || value != value.trimmed()) {
            // Inner quotes are doubled before the outer pair goes on, or that pair would be
            // doubled too.
            written.replace(QLatin1String("\""), QLatin1String("\"\""));
            written = QLatin1Char('"') + written + QLatin1Char('"');
        }
        parts.append(key + QLatin1Char('=') + written);
    }
    return parts.join(QLatin1Char(';'));
}

// "Server=" with nothing after it counts as no server.
bool NamesServer(const QString& connectionString)
{
    return !ConnectionString::parse(connectionString).value(QStringLiteral("Server")).isEmpty();
}

} // namespace db
