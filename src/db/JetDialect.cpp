#include "db/JetDialect.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "db/DbError.h"

#include <vector>

namespace db {
namespace {

enum class Tok { Space, Word, Number, String, Bracket, Punct };

struct Token {
    Tok kind;
    QString text;
};

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80; }
bool isWordChar(QChar c) { return isWordStart(c) || c.isDigit(); }

QString quoteLiteral(const QString& content)
{
    QString escaped = content;
    escaped.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            tokens.push_back({Tok::Space, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n)
                    throw DbError(QStringLiteral("SQL 语句中的文本没有结束引号。"));
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.push_back({Tok::String, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('"')) {
            QString content;
            ++i;
            for (;;) {
                if (i >= n)
                    throw DbError(QStringLiteral("SQL 语句中的文本没有结束引号。"));
                if (sql.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('"')) {
                        content += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                content += sql.at(i++);
            }
            tokens.push_back({Tok::String, quoteLiteral(content)});
        } else if (c == QLatin1Char('#')) {
            const int end = sql.indexOf(QLatin1Char('#'), i + 1);
            if (end < 0)
                throw DbError(QStringLiteral("SQL 语句中的日期没有结束的 # 号。"));
            const QString content = sql.mid(i + 1, end - i - 1);
            const auto value = TextToDateTime(content);
            if (!value)
                throw DbError(QStringLiteral("SQL 语句中的日期“%1”无效。").arg(content));
            tokens.push_back({Tok::String, quoteLiteral(StoredText(*value))});
            i = end + 1;
        } else if (c == QLatin1Char('[')) {
            const int end = sql.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                throw DbError(QStringLiteral("SQL 语句中的名称没有结束的 ] 号。"));
            i = end + 1;
            tokens.push_back({Tok::Bracket, sql.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            tokens.push_back({Tok::Number, sql.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            tokens.push_back({Tok::Word, sql.mid(start, i - start)});
        } else {
            ++i;
            tokens.push_back({Tok::Punct, QString(c)});
        }
    }
    return tokens;
}

bool isWord(const Token& t, const char* word)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, char c) { return t.kind == Tok::Punct && t.text == QLatin1Char(c); }

// Index of the next token that is no space, or tokens.size().
size_t nextSolid(const std::vector<Token>& tokens, size_t from)
{
    while (from < tokens.size() && tokens[from].kind == Tok::Space)
        ++from;
    return from;
}

std::vector<Token> solidTokens(const std::vector<Token>& tokens)
{
    std::vector<Token> solid;
    for (const Token& t : tokens)
        if (t.kind != Tok::Space)
            solid.push_back(t);
    return solid;
}

QString unbracket(const QString& name)
{
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    return name;
}

// The old type names of "alter table ... add" in the store's terms.
QString mapColumnType(const QString& jetType)
{
    const QString t = jetType.toLower();
    if (t == QLatin1String("memo") || t == QLatin1String("longtext") || t == QLatin1String("longchar")
        || t == QLatin1String("note"))
        return QStringLiteral("text collate nocase");
    if (t == QLatin1String("text") || t == QLatin1String("char") || t == QLatin1String("varchar")
        || t == QLatin1String("string"))
        return jetType; // the size, if any, follows; the collation is added after it
    if (t == QLatin1String("bit") || t == QLatin1String("yesno") || t == QLatin1String("logical")
        || t == QLatin1String("logical1"))
        return QStringLiteral("bit");
    if (t == QLatin1String("long") || t == QLatin1String("int") || t == QLatin1String("integer")
        || t == QLatin1String("smallint") || t == QLatin1String("short") || t == QLatin1String("byte")
        || t == QLatin1String("tinyint"))
        return QStringLiteral("integer");
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("single")
        || t == QLatin1String("real") || t == QLatin1String("currency") || t == QLatin1String("money"))
        return QStringLiteral("real");
    if (t == QLatin1String("datetime") || t == QLatin1String("date") || t == QLatin1String("time"))
        return t;
    throw DbError(QStringLiteral("不支持的列类型“%1”。").arg(jetType));
}

// The old type names of "alter table ... add" in the server's terms.
QString mapServerColumnType(const QString& jetType)
{
    const QString mapped = mapColumnType(jetType); // refuses the unknown ones
    const QString t = jetType.toLower();
    if (mapped.startsWith(QLatin1String("text collate")) || t == QLatin1String("text") || t == QLatin1String("char")
        || t == QLatin1String("varchar") || t == QLatin1String("string"))
        return QStringLiteral("citext");
    if (mapped == QLatin1String("bit") || mapped == QLatin1String("integer"))
        return QStringLiteral("integer");
    if (mapped == QLatin1String("real"))
        return QStringLiteral("double precision");
    return QStringLiteral("text"); // dates and times are kept as their texts
}

bool isTextType(const QString& jetType)
{
    const QString t = jetType.toLower();
    return t == QLatin1String("text") || t == QLatin1String("char") || t == QLatin1String("varchar")
        || t == QLatin1String("string");
}

QString joinTokens(const std::vector<Token>& tokens)
{
    QString out;
    for (const Token& t : tokens)
        out += t.text;
    return out;
}

// Words and shapes of ordinary statements. Returns the number of
// placeholders.
int rewriteExpressions(std::vector<Token>& tokens, Dialect dialect)
{
    const bool server = dialect == Dialect::Server;
    int placeholders = 0;
    // "?" as the engine takes it: itself on the file, $n on the server
    auto placeholder = [&](size_t at) {
        if (at + 1 < tokens.size() && tokens[at + 1].kind == Tok::Number)
            throw DbError(QStringLiteral("SQL 语句中的参数 ? 后面不能紧跟数字。"));
        ++placeholders;
        return server ? Token{Tok::Word, QLatin1Char('$') + QString::number(placeholders)} : tokens[at];
    };
    // Pending "limit N" per open parenthesis depth (index 0: the statement).
    std::vector<QString> pendingLimit(1);
    std::vector<Token> out;
    out.reserve(tokens.size() + 4);
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token t = tokens[i];
        if (t.kind == Tok::Word) {
            if (isWord(t, "true")) {
                t = {Tok::Number, QStringLiteral("-1")};
            } else if (isWord(t, "false")) {
                t = {Tok::Number, QStringLiteral("0")};
            } else if (isWord(t, "right") || isWord(t, "left")) {
                const size_t next = nextSolid(tokens, i + 1);
                if (next < tokens.size() && isPunct(tokens[next], '('))
                    t.text = QStringLiteral("jet_") + t.text.toLower();
            } else if (server
                && (isWord(t, "month") || isWord(t, "year") || isWord(t, "day") || isWord(t, "len")
                    || isWord(t, "format"))) {
                const size_t next = nextSolid(tokens, i + 1);
                if (next < tokens.size() && isPunct(tokens[next], '('))
                    t.text = QStringLiteral("jet_") + t.text.toLower();
            } else if (server && isWord(t, "like")) {
                // The server reads a backslash in a pattern as an escape;
                // the file (and the old dialect) does not.
                const size_t pattern = nextSolid(tokens, i + 1);
                const size_t after = pattern < tokens.size() ? nextSolid(tokens, pattern + 1) : pattern;
                if (pattern < tokens.size() && (tokens[pattern].kind == Tok::String || isPunct(tokens[pattern], '?'))
                    && !(after < tokens.size() && isWord(tokens[after], "escape"))) {
                    for (size_t k = i; k < pattern; ++k)
                        out.push_back(tokens[k]);
                    out.push_back(isPunct(tokens[pattern], '?') ? placeholder(pattern) : tokens[pattern]);
                    out.push_back({Tok::Space, QStringLiteral(" escape ''")});
                    i = pattern;
                    continue;
                }
            } else if (server && (isWord(t, "now") || isWord(t, "date"))) {
                // Now() and Date(): the program clock's value as a literal
                const size_t open = nextSolid(tokens, i + 1);
                const size_t close = open < tokens.size() ? nextSolid(tokens, open + 1) : open;
                if (close < tokens.size() && isPunct(tokens[open], '(') && isPunct(tokens[close], ')')) {
                    out.push_back(
                        {Tok::String, quoteLiteral(isWord(t, "now") ? DateTimeToText(Now()) : DateToText(Today()))});
                    i = close;
                    continue;
                }
            } else if (isWord(t, "select")) {
                out.push_back(t);
                size_t j = nextSolid(tokens, i + 1);
                if (j < tokens.size() && (isWord(tokens[j], "distinct") || isWord(tokens[j], "all"))) {
                    for (size_t k = i + 1; k <= j; ++k)
                        out.push_back(tokens[k]);
                    i = j;
                    j = nextSolid(tokens, i + 1);
                }
                if (j < tokens.size() && isWord(tokens[j], "top")) {
                    const size_t count = nextSolid(tokens, j + 1);
                    if (count >= tokens.size() || tokens[count].kind != Tok::Number)
                        throw DbError(QStringLiteral("select top 后面应是一个数目。"));
                    const size_t after = nextSolid(tokens, count + 1);
                    if (after < tokens.size() && isWord(tokens[after], "percent"))
                        throw DbError(QStringLiteral("不支持 select top ... percent。"));
                    pendingLimit.back() = tokens[count].text;
                    i = count; // drop "top N"; the space after it stays
                }
                continue;
            }
        } else if (isPunct(t, '?')) {
            t = placeholder(i);
        } else if (server && t.kind == Tok::Bracket) {
            QString name = unbracket(t.text).toLower();
            name.replace(QLatin1String("\""), QLatin1String("\"\""));
            t = {Tok::Word, QLatin1Char('"') + name + QLatin1Char('"')};
        } else if (server && isPunct(t, ';')) {
            // a second statement would run on the server: refused
            if (nextSolid(tokens, i + 1) < tokens.size())
                throw DbError(QStringLiteral("一次只能执行一条 SQL 语句。"));
            continue;
        } else if (isPunct(t, '(')) {
            pendingLimit.emplace_back();
        } else if (isPunct(t, ')')) {
            if (pendingLimit.size() > 1) {
                if (!pendingLimit.back().isEmpty())
                    out.push_back({Tok::Space, QStringLiteral(" limit ") + pendingLimit.back()});
                pendingLimit.pop_back();
            }
        } else if ((isPunct(t, '-') || isPunct(t, '/')) && i + 1 < tokens.size()
            && (isPunct(tokens[i + 1], '-') || isPunct(tokens[i + 1], '*'))) {
            // "a--b" is a subtraction of a negative number in the old dialect
            out.push_back(t);
            out.push_back({Tok::Space, QStringLiteral(" ")});
            continue;
        }
        out.push_back(t);
    }
    if (!pendingLimit.front().isEmpty()) {
        while (!out.empty() && (out.back().kind == Tok::Space || isPunct(out.back(), ';')))
            out.pop_back();
        out.push_back({Tok::Space, QStringLiteral(" limit ") + pendingLimit.front()});
    }
    tokens.swap(out);
    return placeholders;
}

// The content of a string token, or nullopt when the token is none.
std::optional<QString> stringContent(const Token& t)
{
    if (t.kind != Tok::String || t.text.size() < 2)
        return std::nullopt;
    QString content = t.text.mid(1, t.text.size() - 2);
    content.replace(QLatin1String("''"), QLatin1String("'"));
    return content;
}

// A text bound just above every text that begins with <prefix> (whose last
// character is a digit).
QString afterPrefix(const QString& prefix)
{
    QString bound = prefix;
    bound[bound.size() - 1] = QChar(bound.at(bound.size() - 1).unicode() + 1);
    return bound;
}

QString hexLiteral(const QString& text)
{
    return QStringLiteral("x'") + QString::fromLatin1(text.toUtf8().toHex()) + QLatin1Char('\'');
}

// Ranges [low, high) of a column that hold every value Format(column,
// 'yyyy-mm-dd') can turn into <day>: texts that begin with the date written
// with and without leading zeros in month and day, texts that begin with
// white space, and on the file blobs that begin with either (Format reads
// a blob's bytes as text; the server's columns hold texts only). Bounds are
// SQL literals.
std::vector<std::pair<QString, QString>> dayRanges(const QDate& day, Dialect dialect)
{
    const bool file = dialect == Dialect::File;
    QStringList months{QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0'))};
    if (day.month() < 10)
        months << QString::number(day.month());
    QStringList days{QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'))};
    if (day.day() < 10)
        days << QString::number(day.day());
    std::vector<std::pair<QString, QString>> ranges;
    for (const QString& m : months) {
        for (const QString& d : days) {
            const QString prefix = QStringLiteral("%1-%2-%3").arg(day.year(), 4, 10, QLatin1Char('0')).arg(m, d);
            ranges.emplace_back(QLatin1Char('\'') + prefix + QLatin1Char('\''),
                QLatin1Char('\'') + afterPrefix(prefix) + QLatin1Char('\''));
            if (file)
                ranges.emplace_back(hexLiteral(prefix), hexLiteral(afterPrefix(prefix)));
        }
    }
    // white space is tab to carriage return and the space: 9 to 32
    ranges.emplace_back(file ? QStringLiteral("char(9)") : QStringLiteral("chr(9)"), QStringLiteral("'!'"));
    if (file)
        ranges.emplace_back(QStringLiteral("x'09'"), QStringLiteral("x'21'"));
    return ranges;
}

// The table of a statement that reads a single table ("... from T [alias]
// where ..."), and the name its rows go by; nullopt for anything else.
std::optional<std::pair<QString, QString>> singleTable(const std::vector<Token>& solid)
{
    int depth = 0;
    for (size_t i = 0; i < solid.size(); ++i) {
        if (isPunct(solid[i], '('))
            ++depth;
        else if (isPunct(solid[i], ')'))
            --depth;
        if (depth != 0 || !isWord(solid[i], "from"))
            continue;
        if (i + 1 >= solid.size() || solid[i + 1].kind != Tok::Word)
            return std::nullopt;
        const QString table = solid[i + 1].text;
        QString name = table;
        size_t j = i + 2;
        if (j < solid.size() && isWord(solid[j], "as"))
            ++j;
        if (j < solid.size() && solid[j].kind == Tok::Word && !isWord(solid[j], "where") && !isWord(solid[j], "order")
            && !isWord(solid[j], "group") && !isWord(solid[j], "limit"))
            name = solid[j++].text;
        if (j < solid.size() && !isWord(solid[j], "where"))
            return std::nullopt; // a join, a list of tables or something else
        return std::make_pair(table, name);
    }
    return std::nullopt;
}

// Whether the token before a comparison lets it stand alone (nothing that
// binds tighter than "=" reaches into it).
bool opensCondition(const std::vector<Token>& solid, size_t at)
{
    if (at == 0)
        return true;
    const Token& before = solid[at - 1];
    return isPunct(before, '(') || isPunct(before, ',') || isWord(before, "where") || isWord(before, "and")
        || isWord(before, "or") || isWord(before, "not") || isWord(before, "on") || isWord(before, "when")
        || isWord(before, "having");
}

bool closesCondition(const std::vector<Token>& solid, size_t after)
{
    if (after >= solid.size())
        return true;
    const Token& t = solid[after];
    return isPunct(t, ')') || isPunct(t, ';') || isPunct(t, ',') || isWord(t, "and") || isWord(t, "or")
        || isWord(t, "order") || isWord(t, "group") || isWord(t, "having") || isWord(t, "limit") || isWord(t, "then")
        || isWord(t, "union");
}

// "Format(C,'yyyy-mm-dd')=#day#" (the system log's "today") as the program
// writes it compares a function of the column, which no index serves. The
// comparison is kept and the rows are limited to those in ranges of C that
// hold every value it can accept; the index finds the few rows, the kept
// comparison picks exactly the ones it always picked. On the file, in a
// statement on a single table, the ranges are "rowid in" one index search
// per range joined with union all (a list of or-ed ranges makes its
// planner read the whole table); on the server they are or-ed beside the
// comparison, which its planner serves with one index scan per range.
void rewriteDayConditions(std::vector<Token>& tokens, Dialect dialect)
{
    std::vector<Token> solid;
    std::vector<size_t> position; // of each solid token in tokens
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Tok::Space) {
            solid.push_back(tokens[i]);
            position.push_back(i);
        }
    }
    const bool server = dialect == Dialect::Server;
    const auto table = singleTable(solid);
    if (!table && !server)
        return;
    struct Change {
        size_t first, last; // in tokens
        QString text;
    };
    std::vector<Change> changes;
    for (size_t k = 0; k + 7 < solid.size(); ++k) {
        // the server's name of Format is already in place there
        if (!isWord(solid[k], server ? "jet_format" : "format") || !isPunct(solid[k + 1], '(')
            || solid[k + 2].kind != Tok::Word || !isPunct(solid[k + 3], ',')
            || stringContent(solid[k + 4]) != QStringLiteral("yyyy-mm-dd") || !isPunct(solid[k + 5], ')')
            || !isPunct(solid[k + 6], '='))
            continue;
        const std::optional<QString> dayText = stringContent(solid[k + 7]);
        if (!dayText)
            continue;
        const QDate day = QDate::fromString(*dayText, QStringLiteral("yyyy-MM-dd"));
        // a value with a time alone formats as the zero date: left as it is
        if (!day.isValid() || day == QDate(1899, 12, 30) || DateToText(day) != *dayText)
            continue;
        if (!opensCondition(solid, k) || !closesCondition(solid, k + 8))
            continue;
        const QString column = solid[k + 2].text;
        const QString original = joinTokens(std::vector<Token>(
            tokens.begin() + static_cast<long>(position[k]), tokens.begin() + static_cast<long>(position[k + 7]) + 1));
        QStringList ranges;
        for (const auto& [low, high] : dayRanges(day, dialect))
            ranges << column + QStringLiteral(">=") + low + QStringLiteral(" and ") + column + QLatin1Char('<') + high;
        const QString within = server
            ? QStringLiteral("(") + ranges.join(QStringLiteral(" or ")) + QLatin1Char(')')
            : table->second + QStringLiteral(".rowid in (select rowid from ") + table->first + QStringLiteral(" where ")
                + ranges.join(
                    QStringLiteral(" union all select rowid from ") + table->first + QStringLiteral(" where "))
                + QLatin1Char(')');
        changes.push_back({position[k], position[k + 7],
            QStringLiteral("(") + original + QStringLiteral(" and ") + within + QLatin1Char(')')});
        k += 7;
    }
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        tokens.erase(tokens.begin() + static_cast<long>(it->first), tokens.begin() + static_cast<long>(it->last) + 1);
        tokens.insert(tokens.begin() + static_cast<long>(it->first), Token{Tok::Space, it->text});
    }
}

// "alter table T add [column] C type[(n)] [default v] ..." in the store's terms.
void rewriteAddColumn(std::vector<Token>& tokens, size_t typeIndex, Dialect dialect)
{
    const QString jetType = tokens[typeIndex].text;
    if (dialect == Dialect::Server) {
        tokens[typeIndex].text = mapServerColumnType(jetType);
        // the server's types take no size: "(n)" goes
        const size_t open = nextSolid(tokens, typeIndex + 1);
        if (open < tokens.size() && isPunct(tokens[open], '(')) {
            size_t close = open;
            while (close < tokens.size() && !isPunct(tokens[close], ')'))
                ++close;
            if (close < tokens.size())
                tokens.erase(
                    tokens.begin() + static_cast<long>(typeIndex) + 1, tokens.begin() + static_cast<long>(close) + 1);
        }
        return;
    }
    tokens[typeIndex].text = mapColumnType(jetType);
    if (!isTextType(jetType))
        return;
    // the collation goes after an optional size "(n)"
    size_t insertAt = typeIndex + 1;
    const size_t open = nextSolid(tokens, insertAt);
    if (open < tokens.size() && isPunct(tokens[open], '(')) {
        size_t close = open;
        while (close < tokens.size() && !isPunct(tokens[close], ')'))
            ++close;
        if (close < tokens.size())
            insertAt = close + 1;
    }
    tokens.insert(tokens.begin() + static_cast<long>(insertAt), Token{Tok::Space, QStringLiteral(" collate nocase")});
}

} // namespace

TranslatedStatement translateJet(const QString& jetSql, Dialect dialect)
{
    std::vector<Token> tokens = tokenize(jetSql);
    TranslatedStatement result;

    const std::vector<Token> solid = solidTokens(tokens);
    if (solid.size() >= 4 && isWord(solid[0], "alter") && isWord(solid[1], "table")) {
        // alter table T alter [column] C type
        if (solid.size() >= 6 && isWord(solid[3], "alter")) {
            const size_t col = isWord(solid[4], "column") ? 5 : 4;
            if (col + 1 >= solid.size())
                throw DbError(QStringLiteral("alter column 语句不完整。"));
            mapColumnType(solid[col + 1].text); // the new type must be one we know
            result.alterColumn = AlterColumn{unbracket(solid[2].text), unbracket(solid[col].text), solid[col + 1].text};
            return result;
        }
        if (isWord(solid[3], "add")) {
            // find the type token in the full token list: the 2nd (or 3rd after
            // "column") solid token behind "add"
            size_t i = 0, seen = 0, addPos = 0;
            for (; i < tokens.size(); ++i) {
                if (tokens[i].kind == Tok::Space)
                    continue;
                if (seen == 3) {
                    addPos = i;
                    break;
                }
                ++seen;
            }
            size_t name = nextSolid(tokens, addPos + 1);
            if (name < tokens.size() && isWord(tokens[name], "column"))
                name = nextSolid(tokens, name + 1);
            const size_t type = nextSolid(tokens, name + 1);
            if (type >= tokens.size() || tokens[type].kind != Tok::Word)
                throw DbError(QStringLiteral("alter table ... add 语句缺少列类型。"));
            rewriteAddColumn(tokens, type, dialect);
        }
    }
    result.placeholders = rewriteExpressions(tokens, dialect);
    rewriteDayConditions(tokens, dialect);
    result.sql = joinTokens(tokens);
    return result;
}

} // namespace db
