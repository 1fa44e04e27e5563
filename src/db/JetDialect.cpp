#include "db/JetDialect.h"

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

// Words and shapes of ordinary statements.
void rewriteExpressions(std::vector<Token>& tokens)
{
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
}

// "alter table T add [column] C type[(n)] [default v] ..." in the store's terms.
void rewriteAddColumn(std::vector<Token>& tokens, size_t typeIndex)
{
    const QString jetType = tokens[typeIndex].text;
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

TranslatedStatement translateJet(const QString& jetSql)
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
            rewriteAddColumn(tokens, type);
        }
    }
    rewriteExpressions(tokens);
    result.sql = joinTokens(tokens);
    return result;
}

} // namespace db
