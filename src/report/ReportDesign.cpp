/*
 * Keeps a report template open for editing and makes its edits undoable. The editing methods hand
 * a lambda to edit(), which copies the tree, runs the change, and then either puts the copy back
 * or pushes the trees before and after onto the undo stack; undo and redo swap whole trees through
 * restore(). Nodes are found by name on the current page, so pointers are looked up afresh and not
 * kept between calls. Positions are pixels stored as text: restackBands() lays out the bands'
 * Tops, while an object's Left and Top count from its band.
 */
#include "report/ReportDesign.h"

#include "report/ReportStyle.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Room the designer leaves above each band for its caption; band Tops are
// written with it when bands are added, removed, moved or resized.
constexpr double BandGap = 20;

double px(const Node& node, const char* name) { return numberAttr(node, QString::fromLatin1(name), 0); }

// Goes through designNumber(), so equal values give equal text and edit() can see that nothing
// changed.
void setNumber(Node& node, const char* name, double value)
{
    node.setAttribute(QString::fromLatin1(name), designNumber(value));
}

// Walks the node and its whole subtree, so a call on the root covers the names of all pages;
// unnamed nodes add nothing.
void collectNames(const Node& node, QSet<QString>& names)
{
    const QString name = node.name();
    if (!name.isEmpty())
        names.insert(name);
    for (const Node& child : node.children)
        collectNames(child, names);
}

// Makes the stem of a new name from the tag: "TfrxMemoView" gives "Memo", "TfrxPageHeader" gives
// "PageHeader". A tag with nothing left, such as "TfrxView", gives "Object".
QString namePrefixOf(const QString& tag)
{
    QString prefix = tag;
    if (prefix.startsWith(QLatin1String("Tfrx")))
        prefix.remove(0, 4);
    if (prefix.endsWith(QLatin1String("View")))
        prefix.chop(4);
    return prefix.isEmpty() ? QStringLiteral("Object") : prefix;
}

} // namespace

double mmToPx(double mm) { return mm * PxPerMm; }
double pxToMm(double px) { return px / PxPerMm; }

// Rounds to the nearest multiple of step: 13 with step 5 is 2.6 steps, so 3, giving 15.
double snapToGrid(double value, double step)
{
    // Written as a negation so that a NaN step is caught too, along with zero and negative ones;
    // the value then stays unsnapped.
    if (!(step > 0))
        return value;
    return std::round(value / step) * step;
}

// Text with at most four decimals and no trailing zeros: 1.5 goes from "1.5000" to "1.5", and 40
// from "40.0000" through "40." to "40".
QString designNumber(double value)
{
    double rounded = std::round(value * 10000) / 10000;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString text = QString::number(rounded, 'f', 4);
    // The decimal point stops this loop, so the zeros of a whole number such as 100 are kept.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const QList<DesignBandKind>& designBandKinds()
{
    static const QList<DesignBandKind> kinds{
        {QStringLiteral("TfrxReportTitle"), QStringLiteral("报表标题")},
        {QStringLiteral("TfrxPageHeader"), QStringLiteral("页眉")},
        {QStringLiteral("TfrxHeader"), QStringLiteral("表头")},
        {QStringLiteral("TfrxMasterData"), QStringLiteral("主数据")},
        {QStringLiteral("TfrxFooter"), QStringLiteral("表尾")},
        {QStringLiteral("TfrxReportSummary"), QStringLiteral("报表合计")},
        {QStringLiteral("TfrxPageFooter"), QStringLiteral("页脚")},
        {QStringLiteral("TfrxChild"), QStringLiteral("子区")},
    };
    return kinds;
}

// A tag that is not in the list is its own caption, so the text is not empty for a band kind the
// designer does not offer.
QString bandCaption(const QString& tag)
{
    for (const DesignBandKind& kind : designBandKinds())
        if (kind.tag == tag)
            return kind.caption;
    return tag;
}

// One undo step: the tree before and after an edit.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DesignDocument* doc, Node before, Node after, const QString& text, const QString& mergeTag)
        : QUndoCommand(text), doc_(doc), before_(std::move(before)), after_(std::move(after)), mergeTag_(mergeTag)
    { }
    // Tagged commands share one id, which makes the undo stack offer a new one to the one before
    // it through mergeWith(); -1 turns merging off.
    int id() const override { return mergeTag_.isEmpty() ? -1 : 1; }
    // Folds a following step with the same tag into this one. This step keeps its own before_ and
    // takes the later after_, so a single undo goes back to the state before the first of them.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const SnapshotCommand*>(other);
        if (next->mergeTag_ != mergeTag_)
            return false;
        after_ = next->after_;
        return true;
    }
    void undo() override { doc_->restore(before_); }
    // QUndoStack::push() calls redo() at once, when edit() has already changed the tree. That
    // first call is skipped; later ones put the after tree back.
    void redo() override
    {
        if (first_) { // the edit is already in the tree
            first_ = false;
            return;
        }
        doc_->restore(after_);
    }

private:
    // Not owned; the command calls back into the document, which must still exist when a step is
    // undone or redone.
    DesignDocument* doc_;
    Node before_;
    Node after_;
    QString mergeTag_;
    bool first_ = true;
};

DesignDocument::DesignDocument(QObject* parent) : QObject(parent) { }

// Takes over a template and makes sure there is a tagged root and at least one page, so that a
// blank template can be edited right away. These additions are not an undo step and do not mark
// the document as modified.
void DesignDocument::setTemplate(Template tpl)
{
    tpl_ = std::move(tpl);
    if (tpl_.root.tag.isEmpty())
        tpl_.root.tag = QStringLiteral("TfrxReport");
    if (tpl_.pages().empty()) {
        Node page;
        page.tag = QStringLiteral("TfrxReportPage");
        page.attributes = {{QStringLiteral("Name"), QStringLiteral("Page1")},
            {QStringLiteral("PaperWidth"), QStringLiteral("210")},
            {QStringLiteral("PaperHeight"), QStringLiteral("297")}, {QStringLiteral("PaperSize"), QStringLiteral("9")},
            {QStringLiteral("Orientation"), QStringLiteral("poPortrait")},
            {QStringLiteral("LeftMargin"), QStringLiteral("10")}, {QStringLiteral("RightMargin"), QStringLiteral("10")},
            {QStringLiteral("TopMargin"), QStringLiteral("10")},
            {QStringLiteral("BottomMargin"), QStringLiteral("10")}};
        tpl_.root.children.push_back(std::move(page));
    }
    // The old steps hold trees of the previous template; undoing one would bring that template
    // back, so the stack is emptied before changed() is emitted.
    page_ = 0;
    undo_.clear();
    undo_.setClean();
    emit changed();
}

// Only a successful write marks the present state as clean. After a failure the document still
// counts as it did before, and the undo steps are kept in both cases.
bool DesignDocument::save(const QString& path, QString* error)
{
    if (!saveTemplateFile(path, tpl_, error))
        return false;
    undo_.setClean();
    return true;
}

// Puts a whole tree in place for undo and redo. The root is copied, not moved, because the command
// needs it again the next time.
void DesignDocument::restore(const Node& root)
{
    tpl_.root = root;
    // The current page is not part of a snapshot, so the restored tree may have fewer pages than
    // the index expects.
    if (page_ >= pageCount())
        page_ = 0;
    emit changed();
}

// Runs one change as one undo step. The change returns false to give up, and whatever it had
// altered by then is rolled back. Returning true is not enough for a step: if the tree equals the
// copy, nothing is pushed and the result is false. The lambdas may therefore skip names they don't
// find and still return true.
template <typename Edit>
bool DesignDocument::edit(const QString& text, Edit&& change, const QString& mergeTag)
{
    Node before = tpl_.root;
    const bool done = change();
    if (!done || tpl_.root == before) {
        tpl_.root = std::move(before);
        return false;
    }
    // The command gets its own copy of the changed tree, since tpl_.root goes on being edited.
    undo_.push(new SnapshotCommand(this, std::move(before), tpl_.root, text, mergeTag));
    // Needed here because the command's first redo() does nothing and so does not reach restore(),
    // which emits the signal for later undos and redos.
    emit changed();
    return true;
}

int DesignDocument::pageCount() const { return static_cast<int>(tpl_.pages().size()); }

// An index out of range, or the page already shown, is ignored without a signal. Changing the page
// is not an undo step.
void DesignDocument::setCurrentPage(int index)
{
    if (index >= 0 && index < pageCount() && index != page_) {
        page_ = index;
        emit changed();
    }
}

const Node* DesignDocument::page() const
{
    const std::vector<const Node*> pages = tpl_.pages();
    return page_ < static_cast<int>(pages.size()) ? pages[page_] : nullptr;
}

// Shares the lookup with page(). Dropping const is allowed because the node belongs to tpl_, which
// this non-const method may change.
Node* DesignDocument::pageNode() { return const_cast<Node*>(page()); }

// Missing attributes read as an A4 sheet of 210 x 297 mm with margins of 10 mm; without a page the
// result is a default PageSetup.
PageSetup DesignDocument::pageSetup() const
{
    PageSetup s;
    const Node* p = page();
    if (!p)
        return s;
    s.widthMm = numberAttr(*p, QStringLiteral("PaperWidth"), 210);
    s.heightMm = numberAttr(*p, QStringLiteral("PaperHeight"), 297);
    s.paperSize = static_cast<int>(numberAttr(*p, QStringLiteral("PaperSize"), 256));
    s.landscape = p->attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    s.leftMm = numberAttr(*p, QStringLiteral("LeftMargin"), 10);
    s.rightMm = numberAttr(*p, QStringLiteral("RightMargin"), 10);
    s.topMm = numberAttr(*p, QStringLiteral("TopMargin"), 10);
    s.bottomMm = numberAttr(*p, QStringLiteral("BottomMargin"), 10);
    return s;
}

// The paper width less the side margins, in pixels: 210 mm with margins of 10 mm leaves 190 mm
// times PxPerMm. It reads the tree, so its value changes as soon as the page attributes do.
double DesignDocument::printableWidth() const
{
    const PageSetup s = pageSetup();
    return mmToPx(s.widthMm - s.leftMm - s.rightMm);
}

// The bands from top to bottom. Their order among the page's children can differ, so the editing
// methods take the order from here and not from the tree.
QStringList DesignDocument::bandNames() const
{
    const Node* p = page();
    if (!p)
        return {};
    std::vector<const Node*> bands;
    for (const Node& child : p->children)
        if (kindOf(child.tag) == Kind::Band)
            bands.push_back(&child);
    // Stable, so that bands with the same Top keep their order in the tree.
    std::stable_sort(
        bands.begin(), bands.end(), [](const Node* a, const Node* b) { return px(*a, "Top") < px(*b, "Top"); });
    QStringList names;
    for (const Node* band : bands)
        names << band->name();
    return names;
}

const Node* DesignDocument::find(const QString& name) const
{
    return const_cast<DesignDocument*>(this)->findNode(name);
}

// Looks through the bands of the current page and their direct children; the first match wins. An
// empty name finds nothing, so unnamed nodes cannot be reached. Don't hold the pointer across a
// change of the list that contains the node.
Node* DesignDocument::findNode(const QString& name)
{
    Node* p = pageNode();
    if (!p || name.isEmpty())
        return nullptr;
    for (Node& band : p->children) {
        if (kindOf(band.tag) != Kind::Band)
            continue;
        if (band.name() == name)
            return &band;
        for (Node& object : band.children)
            if (object.name() == name)
                return &object;
    }
    return nullptr;
}

// Like findNode(), but an object with that name gives null, so callers can't take it for a band.
Node* DesignDocument::bandNode(const QString& name)
{
    Node* node = findNode(name);
    return node && kindOf(node->tag) == Kind::Band ? node : nullptr;
}

QString DesignDocument::bandOf(const QString& objectName) const
{
    const Node* p = page();
    if (!p)
        return {};
    for (const Node& band : p->children)
        if (kindOf(band.tag) == Kind::Band)
            for (const Node& object : band.children)
                if (object.name() == objectName)
                    return band.name();
    return {};
}

// Names in stacking order, the bottom object first. Unnamed objects are left out, as no other
// method could address them.
QStringList DesignDocument::objectsOf(const QString& bandName) const
{
    QStringList names;
    if (const Node* band = find(bandName); band && kindOf(band->tag) == Kind::Band)
        for (const Node& object : band->children)
            if (!object.name().isEmpty())
                names << object.name();
    return names;
}

QRectF DesignDocument::rectOf(const QString& name) const
{
    const Node* node = find(name);
    if (!node)
        return {};
    QRectF r(px(*node, "Left"), px(*node, "Top"), px(*node, "Width"), px(*node, "Height"));
    // A band without a width counts as wide as the printable area, which CentreInBand in align()
    // relies on.
    if (kindOf(node->tag) == Kind::Band && r.width() <= 0)
        r.setWidth(printableWidth());
    return r;
}

// The lowest free number after the prefix: with Memo1 and Memo3 present, "Memo" gives Memo2. Names
// are compared over the whole report, not just the current page.
QString DesignDocument::freeName(const QString& prefix) const
{
    QSet<QString> names;
    collectNames(tpl_.root, names);
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

// Writes the Tops of the bands in the order given, each with its gap above. Heights 40 and 30 give
// Tops 20 and 80: 20 + 40 + 20. The list must hold all bands of the page and no null, or the Tops
// left out would no longer fit the others.
void DesignDocument::restackBands(std::vector<Node*> bands)
{
    double y = 0;
    for (Node* band : bands) {
        y += BandGap;
        setNumber(*band, "Top", y);
        y += std::max(0.0, px(*band, "Height"));
    }
}

QString DesignDocument::addBand(
    const QString& tag, int position, const QList<std::pair<QString, QString>>& attributes, const QString& childOf)
{
    QString name = freeName(namePrefixOf(tag));
    const bool ok = edit(QStringLiteral("添加") + bandCaption(tag), [&] {
        Node* p = pageNode();
        if (!p)
            return false;
        Node band;
        band.tag = tag;
        band.attributes = {{QStringLiteral("Name"), name}, {QStringLiteral("Left"), QStringLiteral("0")},
            {QStringLiteral("Top"), QStringLiteral("0")}, {QStringLiteral("Width"), designNumber(printableWidth())},
            {QStringLiteral("Height"), QStringLiteral("40")}};
        // Set after the defaults, so a caller's Width or Height replaces them; a Top is
        // overwritten by restackBands() below.
        for (const auto& [key, value] : attributes)
            band.setAttribute(key, value);
        // Read before the new band is in the tree; with its Top of 0 it would otherwise be sorted
        // in among the others.
        const QStringList order = bandNames();
        p->children.push_back(std::move(band));
        if (!childOf.isEmpty())
            if (Node* parent = bandNode(childOf))
                parent->setAttribute(QStringLiteral("Child"), name);
        // The pointers are fetched after push_back(), which may move the page's bands in memory.
        std::vector<Node*> bands;
        for (const QString& n : order)
            bands.push_back(bandNode(n));
        // A position that is negative or past the end appends. With two bands, position 1 puts the
        // new one between them and position 2 puts it last.
        const int at
            = position < 0 || position > static_cast<int>(bands.size()) ? static_cast<int>(bands.size()) : position;
        bands.insert(bands.begin() + at, bandNode(name));
        restackBands(bands);
        return true;
    });
    return ok ? name : QString();
}

// The band's objects go with it, and the bands below move up to close the space.
bool DesignDocument::removeBand(const QString& name)
{
    return edit(QStringLiteral("删除区"), [&] {
        Node* p = pageNode();
        if (!bandNode(name))
            return false;
        QStringList order = bandNames();
        // The name has to leave the order as well, since bandNode() would give null for it once
        // the band is erased.
        order.removeAll(name);
        std::erase_if(p->children, [&](const Node& n) { return kindOf(n.tag) == Kind::Band && n.name() == name; });
        // A band that named the removed one as its Child would otherwise keep pointing to a band
        // that is gone.
        for (Node& other : p->children)
            if (kindOf(other.tag) == Kind::Band && other.attribute(QStringLiteral("Child")) == name)
                other.setAttribute(QStringLiteral("Child"), QString());
        std::vector<Node*> bands;
        for (const QString& n : order)
            bands.push_back(bandNode(n));
        restackBands(bands);
        return true;
    });
}

// Moves the band by delta places, up when negative: in A, B, C, moving B by 1 gives A, C, B. A
// move beyond either end is refused, not shortened.
bool DesignDocument::moveBand(const QString& name, int delta)
{
    return edit(QStringLiteral("移动区"), [&] {
        QStringList order = bandNames();
        const int from = order.indexOf(name);
        const int to = from + delta;
        if (from < 0 || to < 0 || to >= order.size())
            return false;
        order.move(from, to);
        std::vector<Node*> bands;
        for (const QString& n : order)
            bands.push_back(bandNode(n));
        restackBands(bands);
        return true;
    });
}

// A negative height becomes 0. The bands below are shifted to follow the new height; objects keep
// their place, as they count from the band's top.
bool DesignDocument::setBandHeight(const QString& name, double height)
{
    return edit(QStringLiteral("区高度"), [&] {
        Node* band = bandNode(name);
        if (!band)
            return false;
        const QStringList order = bandNames();
        setNumber(*band, "Height", std::max(0.0, height));
        std::vector<Node*> bands;
        for (const QString& n : order)
            bands.push_back(bandNode(n));
        restackBands(bands);
        return true;
    });
}

// Appends the objects on top of those already in the band and returns the names they ended up
// with, in the same order. The list is empty when the band is missing or there is nothing to add.
QStringList DesignDocument::addObjects(const QString& bandName, std::vector<Node> objects, const QString& text)
{
    QStringList given;
    edit(text.isEmpty() ? QStringLiteral("添加对象") : text, [&] {
        Node* band = bandNode(bandName);
        if (!band || objects.empty())
            return false;
        for (Node& object : objects) {
            // Gathered again for each object, because those just added have taken names too. An
            // object keeps its own name if it is free.
            QSet<QString> names;
            collectNames(tpl_.root, names);
            QString name = object.name();
            if (name.isEmpty() || names.contains(name))
                name = freeName(namePrefixOf(object.tag));
            object.setAttribute(QStringLiteral("Name"), name);
            given << name;
            band->children.push_back(std::move(object));
        }
        return true;
    });
    return given;
}

// Bands are left alone even if named here; removeBand() is for them. When no name matches, the
// tree is unchanged and edit() returns false.
bool DesignDocument::deleteObjects(const QStringList& names)
{
    return edit(QStringLiteral("删除"), [&] {
        Node* p = pageNode();
        if (!p)
            return false;
        for (Node& band : p->children)
            if (kindOf(band.tag) == Kind::Band)
                std::erase_if(band.children, [&](const Node& n) { return names.contains(n.name()); });
        return true;
    });
}

// Calls with the same non-empty mergeTag can merge into one undo step, so a drag sent as many
// small moves is undone at once. Bands are skipped, as their Tops come from restackBands().
bool DesignDocument::moveObjects(const QStringList& names, double dx, double dy, const QString& mergeTag)
{
    return edit(
        QStringLiteral("移动"),
        [&] {
            for (const QString& name : names) {
                Node* node = findNode(name);
                if (!node || kindOf(node->tag) == Kind::Band)
                    continue;
                setNumber(*node, "Left", px(*node, "Left") + dx);
                setNumber(*node, "Top", px(*node, "Top") + dy);
            }
            return true;
        },
        mergeTag);
}

// Takes the objects out of whatever bands hold them and appends them to the target, on top of its
// own. Objects already in the target are lifted out and appended as well.
bool DesignDocument::moveToBand(const QStringList& names, const QString& bandName, const QHash<QString, QRectF>& rects)
{
    return edit(QStringLiteral("移动"), [&] {
        Node* p = pageNode();
        if (!p || !bandNode(bandName))
            return false;
        std::vector<Node> moving;
        for (Node& band : p->children) {
            if (kindOf(band.tag) != Kind::Band)
                continue;
            for (auto it = band.children.begin(); it != band.children.end();) {
                if (names.contains(it->name())) {
                    moving.push_back(std::move(*it));
                    it = band.children.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Looked up again after the loop above; the target was checked before anything was taken
        // out, so the objects have somewhere to go.
        Node* target = bandNode(bandName);
        for (Node& object : moving) {
            // Just the position is used from the rect, and the size stays. An object without an
            // entry keeps its numbers, which now count from the target band.
            const QRectF r = rects.value(object.name(),
                QRectF(px(object, "Left"), px(object, "Top"), px(object, "Width"), px(object, "Height")));
            setNumber(object, "Left", r.left());
            setNumber(object, "Top", r.top());
            target->children.push_back(std::move(object));
        }
        return true;
    });
}

bool DesignDocument::setRects(const QHash<QString, QRectF>& rects, const QString& text, const QString& mergeTag)
{
    return edit(
        text.isEmpty() ? QStringLiteral("大小") : text,
        [&] {
            for (auto it = rects.constBegin(); it != rects.constEnd(); ++it) {
                Node* node = findNode(it.key());
                if (!node || kindOf(node->tag) == Kind::Band)
                    continue;
                const QRectF r = it.value();
                setNumber(*node, "Left", r.left());
                setNumber(*node, "Top", r.top());
                setNumber(*node, "Width", std::max(0.0, r.width()));
                // a line keeps its direction: its height may be 0
                setNumber(*node, "Height", kindOf(node->tag) == Kind::Line ? r.height() : std::max(0.0, r.height()));
            }
            return true;
        },
        mergeTag);
}

bool DesignDocument::setProperty(const QStringList& names, const QString& attribute, const QString& value)
{
    return setProperties(names, {{attribute, value}});
}

// Gives the same values to several nodes through one setPropertiesEach() call, so they are undone
// together.
bool DesignDocument::setProperties(const QStringList& names, const QList<std::pair<QString, QString>>& values)
{
    QHash<QString, QList<std::pair<QString, QString>>> each;
    for (const QString& name : names)
        each.insert(name, values);
    return setPropertiesEach(each);
}

// Unlike the moving and sizing methods, this one changes bands as well as objects. Names not found
// are skipped.
bool DesignDocument::setPropertiesEach(const QHash<QString, QList<std::pair<QString, QString>>>& values)
{
    return edit(QStringLiteral("属性"), [&] {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            Node* node = findNode(it.key());
            if (!node)
                continue;
            for (const auto& property : it.value()) {
                const QString& key = property.first; // named: clang's lambdas cannot take a structured binding
                // An empty value removes the attribute, so that readers fall back to their default
                // instead of finding an empty text.
                if (property.second.isEmpty())
                    node->attributes.removeIf([&](const std::pair<QString, QString>& a) { return a.first == key; });
                else
                    node->setAttribute(key, property.second);
            }
        }
        return true;
    });
}

bool DesignDocument::bringToFront(const QStringList& names) { return restack(names, true); }

bool DesignDocument::sendToBack(const QStringList& names) { return restack(names, false); }

bool DesignDocument::restack(const QStringList& names, bool toFront)
{
    return edit(toFront ? QStringLiteral("置于顶层") : QStringLiteral("置于底层"), [&] {
        Node* p = pageNode();
        if (!p)
            return false;
        // Later children are drawn over earlier ones.
        for (Node& band : p->children)
            if (kindOf(band.tag) == Kind::Band)
                std::stable_partition(band.children.begin(), band.children.end(),
                    [&](const Node& n) { return names.contains(n.name()) != toFront; });
        return true;
    });
}

// The first name is the reference the others are fitted to; centring needs no reference and so
// works with one object. Coordinates count from each object's own band, so equal tops in two bands
// mean equal distances from the band tops, not one line on the page.
bool DesignDocument::align(const QStringList& names, AlignTool tool)
{
    if (names.isEmpty() || (tool != AlignTool::CentreInBand && names.size() < 2))
        return false;
    const QRectF first = rectOf(names.first());
    QHash<QString, QRectF> rects;
    for (const QString& name : names) {
        const Node* node = find(name);
        if (!node || kindOf(node->tag) == Kind::Band)
            continue;
        QRectF r = rectOf(name);
        switch (tool) {
        case AlignTool::Lefts:
            r.moveLeft(first.left());
            break;
        case AlignTool::Rights:
            r.moveRight(first.right());
            break;
        case AlignTool::Tops:
            r.moveTop(first.top());
            break;
        case AlignTool::Bottoms:
            r.moveBottom(first.bottom());
            break;
        case AlignTool::SameWidth:
            r.setWidth(first.width());
            break;
        case AlignTool::SameHeight:
            r.setHeight(first.height());
            break;
        case AlignTool::CentreInBand: {
            const QRectF band = rectOf(bandOf(name));
            // An object 100 wide in a band 400 wide gets Left 150.
            r.moveLeft((band.width() - r.width()) / 2);
            break;
        }
        }
        rects.insert(name, r);
    }
    return setRects(rects, QStringLiteral("对齐"));
}

// Width and height are stored as given; landscape sets the Orientation attribute and does not swap
// them.
bool DesignDocument::setPageSetup(const PageSetup& setup)
{
    return edit(QStringLiteral("页面设置"), [&] {
        Node* p = pageNode();
        if (!p)
            return false;
        // Must be read before the attributes below change, as it is computed from them.
        const double oldWidth = printableWidth();
        setNumber(*p, "PaperWidth", setup.widthMm);
        setNumber(*p, "PaperHeight", setup.heightMm);
        p->setAttribute(QStringLiteral("PaperSize"), QString::number(setup.paperSize));
        p->setAttribute(QStringLiteral("Orientation"),
            setup.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        setNumber(*p, "LeftMargin", setup.leftMm);
        setNumber(*p, "RightMargin", setup.rightMm);
        setNumber(*p, "TopMargin", setup.topMm);
        setNumber(*p, "BottomMargin", setup.bottomMm);
        const double newWidth = printableWidth();
        // Bands that filled the old printable width, within half a pixel for rounding, are fitted
        // to the new one; narrower or wider bands keep their width.
        for (Node& band : p->children)
            if (kindOf(band.tag) == Kind::Band && std::abs(px(band, "Width") - oldWidth) < 0.5)
                setNumber(band, "Width", newWidth);
        return true;
    });
}

// Packs the objects into a small template of one page and one band, so that pasteObjects() can
// read it with the ordinary loader. Objects from several bands end up in the same band, with
// positions still counted from their original one. Empty when no name matches an object.
QByteArray DesignDocument::copyObjects(const QStringList& names) const
{
    Template clip;
    clip.root.tag = QStringLiteral("TfrxReport");
    Node page;
    page.tag = QStringLiteral("TfrxReportPage");
    Node band;
    band.tag = QStringLiteral("TfrxChild");
    for (const QString& bandName : bandNames())
        for (const QString& name : objectsOf(bandName))
            if (names.contains(name))
                band.children.push_back(*find(name));
    if (band.children.empty())
        return {};
    page.children.push_back(std::move(band));
    clip.root.children.push_back(std::move(page));
    return writeTemplate(clip);
}

// Data that does not load as a template, or has no page, pastes nothing and gives an empty list.
// The offset keeps copies from covering their originals exactly; addObjects() renames those whose
// names are taken.
QStringList DesignDocument::pasteObjects(const QString& bandName, const QByteArray& data, QPointF offset)
{
    Template clip;
    if (data.isEmpty() || !readTemplate(data, clip, QStringLiteral("clipboard")).ok || clip.pages().empty())
        return {};
    std::vector<Node> objects;
    for (const Node& band : clip.pages().front()->children)
        for (Node object : band.children) {
            setNumber(object, "Left", px(object, "Left") + offset.x());
            setNumber(object, "Top", px(object, "Top") + offset.y());
            objects.push_back(std::move(object));
        }
    return addObjects(bandName, std::move(objects), QStringLiteral("粘贴"));
}

} // namespace report
