#include "report/ReportHtml.h"

#include <QRegularExpression>
#include <vector>

namespace report {

namespace {

struct State {
    int bold = 0, italic = 0, underline = 0, strike = 0, sub = 0, sup = 0;
    std::vector<std::pair<QColor, double>> fonts; // <font>: colour (invalid: unchanged), size in pixels (0: unchanged)
};

QTextCharFormat formatOf(const State& st, const QFont& base)
{
    QTextCharFormat f;
    QFont font = base;
    if (st.bold)
        font.setBold(true);
    if (st.italic)
        font.setItalic(true);
    if (st.underline)
        font.setUnderline(true);
    if (st.strike)
        font.setStrikeOut(true);
    for (const auto& [color, size] : st.fonts) {
        if (color.isValid())
            f.setForeground(color);
        if (size > 0)
            font.setPixelSize(std::max(1, qRound(size)));
    }
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    if (st.sub)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (st.sup)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    return f;
}

QColor colorOf(QString value)
{
    value = value.trimmed();
    if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) // clRed
        value = value.mid(2);
    const QColor c = QColor::fromString(value);
    return c.isValid() ? c : QColor();
}

QString attributeOf(const QString& tag, const char* name)
{
    const QRegularExpression re(
        QStringLiteral("\\b%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch())
        return {};
    for (int i = 2; i <= 4; ++i)
        if (m.capturedLength(i) > 0)
            return m.captured(i);
    return {};
}

} // namespace

StyledText styledTextOfHtml(const QString& html, const QFont& font)
{
    StyledText out;
    State st;
    static const QList<std::pair<QString, QChar>> entities{{QStringLiteral("&amp;"), QLatin1Char('&')},
        {QStringLiteral("&lt;"), QLatin1Char('<')}, {QStringLiteral("&gt;"), QLatin1Char('>')},
        {QStringLiteral("&quot;"), QLatin1Char('"')}, {QStringLiteral("&nbsp;"), QChar(0xA0)}};
    QString run;
    QTextCharFormat current = formatOf(st, font);
    auto flush = [&] {
        if (run.isEmpty())
            return;
        out.formats.append({static_cast<int>(out.text.size()), static_cast<int>(run.size()), current});
        out.text += run;
        run.clear();
    };
    for (qsizetype i = 0; i < html.size();) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('&')) {
            bool matched = false;
            for (const auto& [name, ch] : entities)
                if (html.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    run += ch;
                    i += name.size();
                    matched = true;
                    break;
                }
            if (!matched)
                run += html.at(i++);
            continue;
        }
        if (c != QLatin1Char('<')) {
            run += c;
            ++i;
            continue;
        }
        const qsizetype close = html.indexOf(QLatin1Char('>'), i);
        if (close < 0) {
            run += html.mid(i);
            break;
        }
        const QString tag = html.mid(i + 1, close - i - 1).trimmed();
        const bool closing = tag.startsWith(QLatin1Char('/'));
        const QString name
            = (closing ? tag.mid(1) : tag).section(QRegularExpression(QStringLiteral("[\\s/]")), 0, 0).toLower();
        const int step = closing ? -1 : 1;
        auto count = [&](int& n) { n = std::max(0, n + step); };
        bool known = true;
        State before = st;
        if (name == QLatin1String("b") || name == QLatin1String("strong"))
            count(st.bold);
        else if (name == QLatin1String("i") || name == QLatin1String("em"))
            count(st.italic);
        else if (name == QLatin1String("u"))
            count(st.underline);
        else if (name == QLatin1String("s") || name == QLatin1String("strike"))
            count(st.strike);
        else if (name == QLatin1String("sub"))
            count(st.sub);
        else if (name == QLatin1String("sup"))
            count(st.sup);
        else if (name == QLatin1String("font")) {
            if (closing) {
                if (!st.fonts.empty())
                    st.fonts.pop_back();
            } else {
                bool ok = false;
                const double points = attributeOf(tag, "size").toDouble(&ok);
                st.fonts.emplace_back(
                    colorOf(attributeOf(tag, "color")), ok && points > 0 && points < 1000 ? points * 96.0 / 72.0 : 0);
            }
        } else if (name == QLatin1String("br") && !closing) {
            run += QLatin1Char('\n');
        } else {
            known = false;
        }
        if (!known) {
            run += html.mid(i, close - i + 1);
        } else if (before.bold != st.bold || before.italic != st.italic || before.underline != st.underline
            || before.strike != st.strike || before.sub != st.sub || before.sup != st.sup
            || before.fonts.size() != st.fonts.size()) {
            flush();
            current = formatOf(st, font);
        }
        i = close + 1;
    }
    flush();
    return out;
}

} // namespace report
