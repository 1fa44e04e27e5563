#include "report/ReportLayout.h"

#include "report/ReportData.h"
#include "report/ReportTemplate.h"

#include <QSet>
#include <algorithm>

namespace report {

namespace {

// Far more objects than pages of bills hold; a template that makes more
// repeats a band without end.
constexpr int MaxItems = 200000;

// Stands for [TotalPages#] until the number of pages is known. A Unicode
// noncharacter: it never occurs in text that comes from outside.
const QChar TotalPagesMark(0xFDD0);

QString evaluateExpression(const QString& inner, const ExpressionContext& c, QStringList* unknown)
{
    QString e = inner.trimmed();
    if (e.startsWith(QLatin1Char('<')) && e.endsWith(QLatin1Char('>')))
        e = e.mid(1, e.size() - 2).trimmed();
    if (e.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return c.now.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (e.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return c.now.time().toString(QStringLiteral("HH:mm:ss"));
    if (e.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
        return QString::number(c.page);
    if (e.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
        return c.totalPages > 0 ? QString::number(c.totalPages) : QString(TotalPagesMark);
    if (e.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
        return QString::number(c.line);
    // dataset."field"
    const int dot = e.indexOf(QLatin1String(".\""));
    if (dot > 0 && e.endsWith(QLatin1Char('"')) && e.size() >= dot + 3) {
        const QString set = e.left(dot).trimmed();
        const QString field = e.mid(dot + 2, e.size() - dot - 3);
        DataSet* data = c.dataSets ? c.dataSets->value(set) : nullptr;
        if (!data)
            return {};
        QString value = data->value(field);
        value.remove(TotalPagesMark);
        return value;
    }
    if (unknown)
        unknown->append(inner);
    return {};
}

} // namespace

QString evaluateText(const QString& text, const ExpressionContext& context, QStringList* unknown)
{
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        // the closing bracket, skipping quoted names that may hold one
        int close = -1;
        bool quoted = false;
        for (int j = open + 1; j < text.size(); ++j) {
            if (text.at(j) == QLatin1Char('"'))
                quoted = !quoted;
            else if (text.at(j) == QLatin1Char(']') && !quoted) {
                close = j;
                break;
            }
        }
        if (close < 0) { // no expression: the rest as written
            out += QStringView(text).mid(open);
            break;
        }
        out += evaluateExpression(text.mid(open + 1, close - open - 1), context, unknown);
        i = close + 1;
    }
    return out;
}

QStringList PreparedReport::textsOf(const QString& objectName) const
{
    QStringList texts;
    for (const PreparedPage& page : pages)
        for (const PreparedItem& item : page.items)
            if (item.style->name == objectName)
                texts.append(item.text);
    return texts;
}

namespace {

double px(const Node& n, const char* name) { return numberAttr(n, QString::fromLatin1(name), 0); }

class Layout {
public:
    Layout(const Template& tpl, const QHash<QString, DataSet*>& dataSets, const QDateTime& now)
        : tpl_(tpl), dataSets_(dataSets)
    {
        context_.dataSets = &dataSets_;
        context_.now = now;
        context_.totalPages = -1;
    }

    PreparedReport run()
    {
        try {
            for (const Node* page : tpl_.pages())
                layoutPage(*page);
        } catch (const TooManyPages&) {
            out_.pages.clear();
            out_.error
                = QStringLiteral("报表超过 %1 页或 %2 个对象，已停止。请检查报表样式。").arg(MaxPages).arg(MaxItems);
            return std::move(out_);
        }
        const QString total = QString::number(out_.pages.size());
        for (PreparedPage& page : out_.pages)
            for (PreparedItem& item : page.items)
                item.text.replace(TotalPagesMark, total);
        return std::move(out_);
    }

private:
    struct TooManyPages { };

    void layoutPage(const Node& page)
    {
        page_ = &page;
        paperMm_ = QSizeF(
            numberAttr(page, QStringLiteral("PaperWidth"), 210), numberAttr(page, QStringLiteral("PaperHeight"), 297));
        left_ = numberAttr(page, QStringLiteral("LeftMargin"), 10) * PxPerMm;
        top_ = numberAttr(page, QStringLiteral("TopMargin"), 10) * PxPerMm;
        bottom_ = (paperMm_.height() - numberAttr(page, QStringLiteral("BottomMargin"), 10)) * PxPerMm;

        pageHeader_ = pageFooter_ = title_ = summary_ = nullptr;
        overlays_.clear();
        pageObjects_.clear();
        byName_.clear();
        std::vector<const Node*> masters, headers, footers;
        for (const Node& child : page.children) {
            const Kind kind = kindOf(child.tag);
            if (kind == Kind::Band) {
                if (!child.name().isEmpty())
                    byName_.insert(child.name(), &child);
                if (!boolAttr(child, QStringLiteral("Visible"), true))
                    continue;
                const QString& t = child.tag;
                if (t == QLatin1String("TfrxPageHeader"))
                    pageHeader_ = &child;
                else if (t == QLatin1String("TfrxPageFooter"))
                    pageFooter_ = &child;
                else if (t == QLatin1String("TfrxReportTitle"))
                    title_ = &child;
                else if (t == QLatin1String("TfrxReportSummary"))
                    summary_ = &child;
                else if (t == QLatin1String("TfrxOverlay"))
                    overlays_.push_back(&child);
                else if (t == QLatin1String("TfrxMasterData"))
                    masters.push_back(&child);
                else if (t == QLatin1String("TfrxHeader"))
                    headers.push_back(&child);
                else if (t == QLatin1String("TfrxFooter"))
                    footers.push_back(&child);
                // other bands (groups, details, columns) are not printed
            } else if (kind != Kind::Other && kind != Kind::Page) {
                pageObjects_.push_back(&child);
            }
        }
        // The designer's order from top to bottom; a header belongs to the
        // next master band, a footer to the one before it.
        auto byTop = [](const Node* a, const Node* b) { return px(*a, "Top") < px(*b, "Top"); };
        std::stable_sort(masters.begin(), masters.end(), byTop);

        startPage();
        if (title_)
            placeBand(*title_);
        for (size_t m = 0; m < masters.size(); ++m) {
            const double topOf = px(*masters[m], "Top");
            const double prevTop = m > 0 ? px(*masters[m - 1], "Top") : -1e300;
            const double nextTop = m + 1 < masters.size() ? px(*masters[m + 1], "Top") : 1e300;
            const Node* header = nullptr;
            const Node* footer = nullptr;
            for (const Node* h : headers)
                if (px(*h, "Top") < topOf && px(*h, "Top") >= prevTop)
                    header = h;
            for (const Node* f : footers)
                if (px(*f, "Top") > topOf && px(*f, "Top") <= nextTop && !footer)
                    footer = f;
            printMaster(*masters[m], header, footer);
        }
        if (summary_)
            placeBand(*summary_);
        finishPage();
    }

    void printMaster(const Node& master, const Node* header, const Node* footer)
    {
        const int rowCount = static_cast<int>(numberAttr(master, QStringLiteral("RowCount"), 0));
        DataSet* data = nullptr;
        if (rowCount <= 0) {
            QString set = master.attribute(QStringLiteral("DataSetName"));
            if (set.isEmpty())
                set = master.attribute(QStringLiteral("DataSet"));
            data = dataSets_.value(set);
            if (!data || data->eof())
                return;
        }
        if (header)
            placeBand(*header);
        int line = 0;
        while (rowCount > 0 ? line < rowCount : !data->eof()) {
            context_.line = ++line;
            placeBand(master);
            if (data)
                data->next();
        }
        if (footer)
            placeBand(*footer);
        context_.line = 0;
    }

    void startPage()
    {
        if (static_cast<int>(out_.pages.size()) >= MaxPages)
            throw TooManyPages{};
        out_.pages.emplace_back();
        out_.pages.back().paperMm = paperMm_;
        context_.page = static_cast<int>(out_.pages.size());
        curY_ = top_;
        for (const Node* overlay : overlays_)
            if (!boolAttr(*overlay, QStringLiteral("PrintOnTop"), false))
                placeObjects(*overlay, left_ + px(*overlay, "Left"), top_ + px(*overlay, "Top"));
        for (const Node* object : pageObjects_)
            placeObject(*object, left_, top_);
        if (pageHeader_)
            placeAt(*pageHeader_);
        contentTop_ = curY_;
    }

    void finishPage()
    {
        if (pageFooter_) {
            curY_ = bottom_ - bandHeight(*pageFooter_);
            placeObjects(*pageFooter_, left_ + px(*pageFooter_, "Left"), curY_);
        }
        for (const Node* overlay : overlays_)
            if (boolAttr(*overlay, QStringLiteral("PrintOnTop"), false))
                placeObjects(*overlay, left_ + px(*overlay, "Left"), top_ + px(*overlay, "Top"));
    }

    double bandHeight(const Node& band) const { return std::max(0.0, px(band, "Height")); }

    double usableBottom() const { return bottom_ - (pageFooter_ ? bandHeight(*pageFooter_) : 0); }

    void placeBand(const Node& band, int childDepth = 0)
    {
        // A band that does not fit goes to the next page, unless the page is
        // still empty: then it prints cut off rather than never.
        if (curY_ + bandHeight(band) > usableBottom() + 0.01 && curY_ > contentTop_ + 0.01) {
            finishPage();
            startPage();
        }
        placeAt(band);
        const QString child = band.attribute(QStringLiteral("Child"));
        if (!child.isEmpty() && childDepth < 32)
            if (const Node* next = byName_.value(child))
                placeBand(*next, childDepth + 1);
    }

    void placeAt(const Node& band)
    {
        placeObjects(band, left_ + px(band, "Left"), curY_);
        curY_ += bandHeight(band);
    }

    void placeObjects(const Node& band, double x, double y)
    {
        for (const Node& object : band.children)
            placeObject(object, x, y);
    }

    void placeObject(const Node& object, double x, double y)
    {
        const Kind kind = kindOf(object.tag);
        if (kind == Kind::Band || kind == Kind::Page || kind == Kind::Other)
            return;
        const std::shared_ptr<const ObjectStyle> style = styleOf(object);
        if (!style || !style->visible)
            return;
        PreparedItem item;
        item.style = style;
        item.rect = QRectF(x + px(object, "Left"), y + px(object, "Top"), px(object, "Width"), px(object, "Height"));
        if (kind == Kind::Memo) {
            item.text = evaluate(style->text);
        } else if (kind == Kind::BarCode) {
            item.text = style->textIsExpression ? evaluate(QLatin1Char('[') + style->text + QLatin1Char(']'))
                                                : evaluate(style->text);
        }
        if (++itemCount_ > MaxItems)
            throw TooManyPages{};
        out_.pages.back().items.push_back(std::move(item));
    }

    std::shared_ptr<const ObjectStyle> styleOf(const Node& object)
    {
        auto found = styles_.constFind(&object);
        if (found != styles_.constEnd())
            return *found;
        QString error;
        auto style = parseStyle(object, &error, &out_.warnings);
        styles_.insert(&object, style);
        return style;
    }

    QString evaluate(const QString& text)
    {
        QStringList unknown;
        QString value = evaluateText(text, context_, &unknown);
        for (const QString& u : unknown)
            if (!warned_.contains(u)) {
                warned_.insert(u);
                out_.warnings.append(QStringLiteral("不认识的表达式 [%1]，按空白打印").arg(u));
            }
        return value;
    }

    const Template& tpl_;
    QHash<QString, DataSet*> dataSets_;
    ExpressionContext context_;
    PreparedReport out_;
    QHash<const Node*, std::shared_ptr<const ObjectStyle>> styles_;
    QSet<QString> warned_;
    int itemCount_ = 0;

    const Node* page_ = nullptr;
    QSizeF paperMm_;
    double left_ = 0, top_ = 0, bottom_ = 0, curY_ = 0, contentTop_ = 0;
    const Node* pageHeader_ = nullptr;
    const Node* pageFooter_ = nullptr;
    const Node* title_ = nullptr;
    const Node* summary_ = nullptr;
    std::vector<const Node*> overlays_;
    std::vector<const Node*> pageObjects_;
    QHash<QString, const Node*> byName_;
};

} // namespace

PreparedReport prepareReport(const Template& tpl, const QHash<QString, DataSet*>& dataSets, const QDateTime& now)
{
    return Layout(tpl, dataSets, now).run();
}

} // namespace report
