/*
 * Shows a report template as bands stacked on a sheet of paper and lets the user select, move,
 * resize and drop objects on it. Three coordinate systems meet here: widget pixels, paper pixels,
 * and positions relative to a band, which is how the document keeps objects; toWidget(), toPaper()
 * and bandArea() convert between them. A mouse gesture lives in drag_ and dragDelta_ and is merely
 * previewed through draggedRect(); the release writes it to the document. The document's changed
 * signal then leads to documentChanged(), which tidies the selection, resizes the widget and tells
 * listeners.
 */
#include "printing/DesignerCanvas.h"

#include "core/MessageBoxes.h"
#include "printing/DesignerFields.h"
#include "report/ReportDesign.h"
#include "report/ReportPainter.h"
#include "report/ReportStyle.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace printing;

namespace {

constexpr double Ruler = 20; // widget pixels
constexpr double Margin = 16; // widget pixels around the paper
// Being in template pixels, the caption grows with the zoom, unlike the ruler, the margin and the
// handles.
constexpr double Caption = 18; // template pixels above each band
constexpr double HandleSize = 6; // widget pixels

} // namespace

// The document is used without a null check, so it must exist and outlive the canvas.
DesignerCanvas::DesignerCanvas(report::DesignDocument* doc, QWidget* parent) : QWidget(parent), doc_(doc)
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Moves must arrive without a pressed button too, or the cursor could not change over handles
    // and band edges.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(160, 160, 160));
    setPalette(p);
    connect(doc_, &report::DesignDocument::changed, this, &DesignerCanvas::documentChanged);
    // The signal reports later changes only; this first call picks the current band and the size
    // for the document as it is now.
    documentChanged();
}

QString DesignerCanvas::fieldMimeType() { return QStringLiteral("application/x-kelvo-designer-field"); }

// Widget pixels per paper pixel. Paper pixels count 96 to the inch, so zoom 1.5 on a 120 dpi
// screen gives 1.5 * 120 / 96 = 1.875.
double DesignerCanvas::scale() const { return zoom_ * logicalDpiX() / 96.0; }

double DesignerCanvas::gridStep() const { return report::mmToPx(2); }

double DesignerCanvas::snapped(double v) const { return snap_ ? report::snapToGrid(v, gridStep()) : v; }

void DesignerCanvas::setZoom(double zoom)
{
    // A request for 10 becomes 4, and zoomChanged carries this limited value.
    zoom = std::clamp(zoom, 0.5, 4.0);
    // No signal for an unchanged zoom, so a control that answers zoomChanged by calling back here
    // does not loop.
    if (std::abs(zoom - zoom_) < 1e-6)
        return;
    zoom_ = zoom;
    updateGeometry();
    resize(sizeHint());
    update();
    emit zoomChanged(zoom_);
}

// The zoom at which the paper, the ruler, both margins and 4 spare pixels fill the given width. At
// 96 dpi, paper 800 pixels wide in a width of 856 gives (856 - 20 - 32 - 4) / 800 = 1. The result
// is not limited here; setZoom() does that.
double DesignerCanvas::fitWidthZoom(int width) const
{
    const double paper = report::mmToPx(doc_->pageSetup().widthMm) * logicalDpiX() / 96.0;
    return paper > 0 ? (width - Ruler - 2 * Margin - 4) / paper : 1.0;
}

// The paper's corner lies at widget position (36, 36). At scale 2 the paper point (10, 0) lands on
// (56, 36), and toPaper() leads back from there.
QPointF DesignerCanvas::toWidget(QPointF paperPx) const
{
    return QPointF(Ruler + Margin, Ruler + Margin) + paperPx * scale();
}

QPointF DesignerCanvas::toPaper(QPointF widgetPos) const
{
    return (widgetPos - QPointF(Ruler + Margin, Ruler + Margin)) / scale();
}

// The body of a band in paper pixels, without its caption. Bands stack in the order of
// bandNames(), and the stored top of a band is not used. With a top margin of 40 and a first band
// 100 high, its body runs from 58 to 158 and the next body starts at 176. An unknown band gives an
// empty rectangle.
QRectF DesignerCanvas::bandArea(const QString& band) const
{
    const report::PageSetup setup = doc_->pageSetup();
    double y = report::mmToPx(setup.topMm);
    for (const QString& name : doc_->bandNames()) {
        const QRectF r = doc_->rectOf(name);
        y += Caption;
        if (name == band)
            return QRectF(report::mmToPx(setup.leftMm) + r.left(), y, r.width(), std::max(0.0, r.height()));
        y += std::max(0.0, r.height());
    }
    return {};
}

// Bands may reach beyond the page; the sheet then grows to 20 pixels below the last one, so that
// they stay within the widget. This sum must step like the one in bandArea().
QSizeF DesignerCanvas::contentSize() const
{
    const report::PageSetup setup = doc_->pageSetup();
    double bottom = report::mmToPx(setup.topMm);
    for (const QString& name : doc_->bandNames())
        bottom += Caption + std::max(0.0, doc_->rectOf(name).height());
    return QSizeF(report::mmToPx(setup.widthMm), std::max(report::mmToPx(setup.heightMm), bottom + 20));
}

QSize DesignerCanvas::sizeHint() const
{
    const QSizeF s = contentSize() * scale();
    return QSize(qCeil(s.width() + Ruler + 2 * Margin), qCeil(s.height() + Ruler + 2 * Margin));
}

// The document's rectangle is relative to the band's body; this adds the position of that body.
QRectF DesignerCanvas::paperRect(const QString& object) const
{
    const QRectF band = bandArea(doc_->bandOf(object));
    return doc_->rectOf(object).translated(band.topLeft());
}

// Only the height decides, so a point beside a band still belongs to it. A band of zero height can
// be hit through its caption. On a shared edge the upper band wins, since it comes first.
QString DesignerCanvas::bandAt(QPointF paperPx) const
{
    for (const QString& name : doc_->bandNames()) {
        QRectF area = bandArea(name);
        area.setTop(area.top() - Caption); // the caption belongs to its band
        if (paperPx.y() >= area.top() && paperPx.y() < area.bottom() + 0.01)
            return name;
    }
    return {};
}

QString DesignerCanvas::objectAt(QPointF paperPx) const
{
    const QStringList bands = doc_->bandNames();
    // Searched backwards, because paintEvent() draws forwards: the object drawn last lies on top
    // and must be found first.
    for (auto band = bands.crbegin(); band != bands.crend(); ++band) {
        const QStringList objects = doc_->objectsOf(*band);
        for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
            // lines are thin: a few pixels either side count
            const QRectF r = paperRect(*it).normalized().adjusted(-3 / scale(), -3 / scale(), 3 / scale(), 3 / scale());
            if (r.contains(paperPx))
                return *it;
        }
    }
    return {};
}

QString DesignerCanvas::bandEdgeAt(QPointF paperPx) const
{
    for (const QString& name : doc_->bandNames()) {
        const QRectF area = bandArea(name);
        // The 3 is in widget pixels and feels the same at any zoom; the 4 at the sides is in paper
        // pixels.
        if (std::abs(paperPx.y() - area.bottom()) * scale() <= 3 && paperPx.x() >= area.left() - 4
            && paperPx.x() <= area.right() + 4)
            return name;
    }
    return {};
}

namespace {
// Eight points clockwise from the top left: even indexes are corners, odd ones the middles of
// sides. The index becomes handle_, and the cases in draggedRect() depend on this order.
QList<QPointF> handlePoints(const QRectF& r)
{
    const QPointF c = r.center();
    return {r.topLeft(), QPointF(c.x(), r.top()), r.topRight(), QPointF(r.right(), c.y()), r.bottomRight(),
        QPointF(c.x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), c.y())};
}
} // namespace

int DesignerCanvas::handleAt(QPointF widgetPos) const
{
    // Only a single selected object can be resized. With several selected the handles are drawn
    // but do not react.
    if (selection_.size() != 1)
        return -1;
    const QRectF r = paperRect(selection_.first());
    const QList<QPointF> points = handlePoints(r);
    // The catch area reaches 6 pixels to each side, twice as far as the drawn square. Where the
    // areas of a small object overlap, the lowest index wins.
    for (int i = 0; i < points.size(); ++i)
        if (std::abs(toWidget(points[i]).x() - widgetPos.x()) <= HandleSize
            && std::abs(toWidget(points[i]).y() - widgetPos.y()) <= HandleSize)
            return i;
    return -1;
}

// Drops duplicates and names that lie in no band. Order matters: the first name decides the
// current band, and later the snapping and the target band of a move.
void DesignerCanvas::setSelection(const QStringList& names)
{
    QStringList kept;
    for (const QString& name : names)
        if (!doc_->bandOf(name).isEmpty() && !kept.contains(name))
            kept << name;
    if (!kept.isEmpty())
        currentBand_ = doc_->bandOf(kept.first());
    if (kept == selection_)
        return;
    selection_ = kept;
    update();
    emit selectionChanged();
}

// Leaves the selected objects alone, yet emits selectionChanged because the current band counts as
// part of the selection for listeners.
void DesignerCanvas::setCurrentBand(const QString& band)
{
    if (band == currentBand_)
        return;
    currentBand_ = band;
    update();
    emit selectionChanged();
}

void DesignerCanvas::documentChanged()
{
    // objects that went (undo, delete) leave the selection
    QStringList kept;
    for (const QString& name : selection_)
        if (!doc_->bandOf(name).isEmpty())
            kept << name;
    selection_ = kept;
    // The current band may have been deleted; the first one takes over, or an empty name when
    // there is no band.
    if (!doc_->bandNames().contains(currentBand_))
        currentBand_ = doc_->bandNames().value(0);
    updateGeometry();
    resize(sizeHint());
    update();
    emit selectionChanged(); // the selection, or its values, changed
}

// Parsed styles are kept per object name together with a copy of the node they came from, so a
// repaint parses just the nodes that differ from their copy. A failed parse is kept as well; its
// null style makes paintEvent() leave out the object's content.
std::shared_ptr<const report::ObjectStyle> DesignerCanvas::styleOf(const report::Node& node) const
{
    auto found = styles_.constFind(node.name());
    if (found != styles_.constEnd() && found->first == node)
        return found->second;
    QString error;
    QStringList warnings;
    std::shared_ptr<const report::ObjectStyle> style = report::parseStyle(node, &error, &warnings);
    styles_.insert(node.name(), {node, style});
    return style;
}

// Where an object appears during the current gesture, in paper pixels. The document stays
// untouched, and objects outside the selection keep their place. A side pulled past the opposite
// one yields a negative size, which callers normalize when they need to.
QRectF DesignerCanvas::draggedRect(const QString& object) const
{
    QRectF r = paperRect(object);
    if (!selection_.contains(object))
        return r;
    if (drag_ == Drag::Move)
        return r.translated(dragDelta_);
    if (drag_ == Drag::Resize) {
        const QPointF d = dragDelta_;
        // Corners take both parts of the delta, sides just the one across them.
        switch (handle_) {
        case 0:
            r.setTopLeft(r.topLeft() + d);
            break;
        case 1:
            r.setTop(r.top() + d.y());
            break;
        case 2:
            r.setTopRight(r.topRight() + d);
            break;
        case 3:
            r.setRight(r.right() + d.x());
            break;
        case 4:
            r.setBottomRight(r.bottomRight() + d);
            break;
        case 5:
            r.setBottom(r.bottom() + d.y());
            break;
        case 6:
            r.setBottomLeft(r.bottomLeft() + d);
            break;
        case 7:
            r.setLeft(r.left() + d.x());
            break;
        default:
            break;
        }
    }
    return r;
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const report::PageSetup setup = doc_->pageSetup();
    const QSizeF content = contentSize();
    const double s = scale();

    // rulers in millimetres
    p.fillRect(QRectF(0, 0, width(), Ruler), QColor(240, 240, 240));
    p.fillRect(QRectF(0, 0, Ruler, height()), QColor(240, 240, 240));
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(QColor(90, 90, 90));
    const double mmPx = report::PxPerMm * s;
    // Ticks closer than 4 widget pixels would run together, so a small scale draws every second
    // millimetre.
    const int step = mmPx >= 4 ? 1 : 2;
    for (int mm = 0; mm <= content.width() / report::PxPerMm; mm += step) {
        const double x = Ruler + Margin + mm * mmPx;
        const double len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(x, Ruler - len), QPointF(x, Ruler));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(x + 2, 10), QString::number(mm / 10));
    }
    for (int mm = 0; mm <= content.height() / report::PxPerMm; mm += step) {
        const double y = Ruler + Margin + mm * mmPx;
        const double len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(Ruler - len, y), QPointF(Ruler, y));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(1, y - 2), QString::number(mm / 10));
    }

    p.save();
    p.translate(Ruler + Margin, Ruler + Margin);
    p.scale(s, s);
    // paper and margins
    p.fillRect(QRectF(QPointF(0, 0), content), Qt::white);
    // Width 0 is a cosmetic pen: the line stays one pixel wide whatever the painter's scale. The
    // outlines below rely on the same.
    p.setPen(QPen(QColor(200, 200, 200), 0, Qt::DashLine));
    p.drawRect(QRectF(report::mmToPx(setup.leftMm), report::mmToPx(setup.topMm),
        report::mmToPx(setup.widthMm - setup.leftMm - setup.rightMm),
        report::mmToPx(setup.heightMm - setup.topMm - setup.bottomMm)));

    // bands with their captions
    QFont captionFont = font();
    captionFont.setPixelSize(11);
    for (const QString& band : doc_->bandNames()) {
        const QRectF area = bandArea(band);
        const report::Node* node = doc_->find(band);
        const QRectF caption(area.left(), area.top() - Caption, area.width(), Caption);
        p.fillRect(caption, band == currentBand_ ? QColor(180, 205, 235) : QColor(222, 228, 236));
        p.setPen(QColor(60, 60, 60));
        p.setFont(captionFont);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
            report::bandCaption(node->tag) + QStringLiteral("：") + band);
        p.setPen(QPen(QColor(150, 170, 200), 0, Qt::DotLine));
        p.drawRect(area);
    }

    // the objects as the engine paints them (texts show their expressions)
    report::PreparedPage page;
    page.paperMm = QSizeF(setup.widthMm, setup.heightMm);
    QList<QRectF> outlines;
    for (const QString& band : doc_->bandNames()) {
        for (const QString& name : doc_->objectsOf(band)) {
            const report::Node* node = doc_->find(name);
            std::shared_ptr<const report::ObjectStyle> style = styleOf(*node);
            const QRectF r = draggedRect(name);
            // Noted before the style is checked, so an object whose style cannot be parsed still
            // shows its outline.
            outlines << r;
            if (!style)
                continue;
            report::PreparedItem item;
            item.style = style;
            item.rect = r;
            if (style->kind == report::Kind::BarCode || style->kind == report::Kind::CheckBox) {
                const QString sample = node->attribute(QStringLiteral("Text"));
                // A bar code needs something to encode: an empty Text shows 12345678, an
                // expression shows the raw Text attribute. Fixed bar codes and check boxes use the
                // text of the style.
                item.text = style->kind == report::Kind::BarCode && (sample.isEmpty() || style->textIsExpression)
                    ? (sample.isEmpty() ? QStringLiteral("12345678") : sample)
                    : style->text;
            } else {
                item.text = style->text;
            }
            page.items.push_back(std::move(item));
        }
    }
    p.restore();
    p.save();
    p.translate(Ruler + Margin, Ruler + Margin);
    p.scale(zoom_, zoom_); // paintPage adds the device's resolution
    report::paintPage(p, page);
    p.restore();

    p.save();
    p.translate(Ruler + Margin, Ruler + Margin);
    p.scale(s, s);
    p.setPen(QPen(QColor(170, 170, 170), 0, Qt::DotLine));
    for (const QRectF& r : outlines)
        p.drawRect(r.normalized());
    // a memo without text shows its name (the memos a print fills, "Title")
    QFont nameFont = font();
    nameFont.setPixelSize(11);
    nameFont.setItalic(true);
    p.setFont(nameFont);
    p.setPen(QColor(150, 150, 150));
    for (const QString& band : doc_->bandNames())
        for (const QString& name : doc_->objectsOf(band)) {
            const report::Node* node = doc_->find(name);
            if (report::kindOf(node->tag) == report::Kind::Memo && node->attribute(QStringLiteral("Text")).isEmpty()
                && node->attribute(QStringLiteral("Memo.Text")).isEmpty())
                p.drawText(draggedRect(name).normalized(), Qt::AlignCenter, QStringLiteral("〈%1〉").arg(name));
        }
    // selection
    p.setPen(QPen(QColor(0, 90, 200), 0, Qt::DashLine));
    for (const QString& name : selection_)
        p.drawRect(draggedRect(name).normalized());
    if (drag_ == Drag::Rubber)
        p.drawRect(rubber_.normalized());
    if (drag_ == Drag::BandHeight) {
        const QRectF area = bandArea(dragBand_);
        p.setPen(QPen(QColor(200, 0, 0), 0, Qt::DashLine));
        // Same formula as in mouseReleaseEvent(), so the red line marks the height the band will
        // get.
        const double y = area.top() + std::max(0.0, snapped(area.height() + dragDelta_.y()));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    p.restore();
    // Drawn after the restore, in widget pixels, so the handles keep their size at any zoom. Blue
    // handles can be grabbed, grey ones belong to a multiple selection.
    if (selection_.size() >= 1) {
        p.setPen(QColor(0, 60, 160));
        for (const QString& name : selection_)
            for (const QPointF& point : handlePoints(draggedRect(name)))
                p.fillRect(
                    QRectF(toWidget(point) - QPointF(HandleSize / 2, HandleSize / 2), QSizeF(HandleSize, HandleSize)),
                    selection_.size() == 1 ? QColor(0, 90, 200) : QColor(130, 130, 130));
    }
}

// Decides which gesture begins, in order of priority: a handle, an object, a band edge, then empty
// ground. Handles come first because they overlap their own object and its neighbours.
void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF paper = toPaper(event->position());
    pressPaper_ = paper;
    dragDelta_ = {};
    handle_ = handleAt(event->position());
    if (handle_ >= 0) {
        drag_ = Drag::Resize;
        return;
    }
    const QString object = objectAt(paper);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (!object.isEmpty()) {
        // Shift toggles the object and starts no drag.
        if (shift) {
            QStringList next = selection_;
            if (next.contains(object))
                next.removeAll(object);
            else
                next << object;
            setSelection(next);
            drag_ = Drag::None;
            return;
        }
        // Pressing an object that is already selected keeps the whole selection, so that several
        // objects can be dragged together.
        if (!selection_.contains(object))
            setSelection({object});
        drag_ = Drag::Move;
        return;
    }
    const QString edge = bandEdgeAt(paper);
    if (!edge.isEmpty()) {
        dragBand_ = edge;
        setCurrentBand(edge);
        drag_ = Drag::BandHeight;
        return;
    }
    // With Shift the selection survives, and the release adds the framed objects to it.
    if (!shift)
        setSelection({});
    const QString band = bandAt(paper);
    if (!band.isEmpty())
        setCurrentBand(band);
    drag_ = Drag::Rubber;
    rubber_ = QRectF(paper, paper);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF paper = toPaper(event->position());
    if (drag_ == Drag::None) {
        if (handleAt(event->position()) >= 0)
            setCursor(Qt::SizeFDiagCursor);
        else if (!bandEdgeAt(paper).isEmpty())
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    QPointF delta = paper - pressPaper_;
    if (drag_ == Drag::Move && !selection_.isEmpty()) {
        // the first object's corner lands on the grid
        const QRectF first = paperRect(selection_.first());
        const QRectF band = bandArea(doc_->bandOf(selection_.first()));
        const QPointF inBand = first.topLeft() - band.topLeft() + delta;
        // Snapping is relative to the band's corner. If the object stands at 10, the mouse moved 5
        // and 15 snaps to 16, the delta becomes 6. The other selected objects move by the same
        // delta and keep their distances.
        delta = QPointF(snapped(inBand.x()), snapped(inBand.y())) - (first.topLeft() - band.topLeft());
    } else if (drag_ == Drag::Resize && !selection_.isEmpty()) {
        const QRectF band = bandArea(doc_->bandOf(selection_.first()));
        const QPointF point = paper - band.topLeft();
        const QRectF r = paperRect(selection_.first()).translated(-band.topLeft());
        const QList<QPointF> handles = handlePoints(r);
        const QPointF target(snapped(point.x()), snapped(point.y()));
        // Measured from the handle and not from the press point, so the handle itself lands on the
        // grid even when it was grabbed off centre.
        delta = target - handles[handle_];
    }
    dragDelta_ = delta;
    if (drag_ == Drag::Rubber)
        rubber_.setBottomRight(paper);
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The gesture is ended before the document changes. With the delta still set, draggedRect()
    // would add it again to rectangles that have already moved.
    const Drag drag = drag_;
    drag_ = Drag::None;
    const QPointF delta = dragDelta_;
    dragDelta_ = {};
    if (drag == Drag::Move && !delta.isNull()) {
        // dropped onto another band: the objects go over to it
        const QRectF first = paperRect(selection_.first()).translated(delta);
        // The centre of the first object chooses the band, and the whole selection follows it,
        // including objects from other bands.
        const QString target = bandAt(first.normalized().center());
        if (!target.isEmpty() && target != doc_->bandOf(selection_.first())) {
            const QPointF origin = bandArea(target).topLeft();
            QHash<QString, QRectF> rects;
            for (const QString& name : selection_)
                rects.insert(name, paperRect(name).translated(delta).translated(-origin));
            const QStringList moved = selection_;
            doc_->moveToBand(moved, target, rects);
            // Selecting the moved names again also makes the target the current band.
            setSelection(moved);
        } else {
            doc_->moveObjects(selection_, delta.x(), delta.y());
        }
    } else if (drag == Drag::Resize && !delta.isNull() && selection_.size() == 1) {
        // The state is put back for a moment so that draggedRect() computes the same rectangle as
        // the preview, then cleared before the document is changed.
        drag_ = Drag::Resize;
        dragDelta_ = delta;
        const QRectF r = draggedRect(selection_.first());
        drag_ = Drag::None;
        dragDelta_ = {};
        const QRectF band = bandArea(doc_->bandOf(selection_.first()));
        const report::Node* node = doc_->find(selection_.first());
        const bool line = node && report::kindOf(node->tag) == report::Kind::Line;
        // A box from 10 to 30 whose right side is pulled to 4 is stored as 4 to 10. A line keeps
        // its signed size, since normalizing would change its direction.
        doc_->setRects({{selection_.first(), (line ? r : r.normalized()).translated(-band.topLeft())}});
    } else if (drag == Drag::BandHeight) {
        const double height
            = std::max(0.0, snapped(bandArea(dragBand_).height() + (toPaper(event->position()) - pressPaper_).y()));
        doc_->setBandHeight(dragBand_, height);
    } else if (drag == Drag::Rubber) {
        const QRectF area = rubber_.normalized();
        // A frame of at most 2 widget pixels both ways counts as a click, which the press has
        // already dealt with.
        if (area.width() * scale() > 2 || area.height() * scale() > 2) {
            QStringList picked = (event->modifiers() & Qt::ShiftModifier) ? selection_ : QStringList();
            for (const QString& band : doc_->bandNames())
                for (const QString& name : doc_->objectsOf(band))
                    if (area.intersects(paperRect(name).normalized().adjusted(-0.5, -0.5, 0.5, 0.5))
                        && !picked.contains(name))
                        picked << name;
            setSelection(picked);
        }
    }
    update();
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (selection_.isEmpty()) {
        // An ignored key goes on to the parent widget, which may use the arrows itself.
        event->ignore();
        return;
    }
    // Ctrl, or snapping switched off, gives steps of one pixel. The step is added to the position
    // as it is; nothing is snapped here.
    const double step = (event->modifiers() & Qt::ControlModifier) || !snap_ ? 1.0 : gridStep();
    const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    if (event->modifiers() & Qt::ShiftModifier) {
        QHash<QString, QRectF> rects;
        for (const QString& name : selection_) {
            QRectF r = doc_->rectOf(name);
            r.setWidth(std::max(1.0, r.width() + dx));
            // Objects keep at least one pixel each way; a line may have height 0, as a horizontal
            // one does.
            r.setHeight(
                std::max(report::kindOf(doc_->find(name)->tag) == report::Kind::Line ? 0.0 : 1.0, r.height() + dy));
            rects.insert(name, r);
        }
        doc_->setRects(rects, QString(), QStringLiteral("resize:") + selection_.join(QLatin1Char('|')));
    } else {
        // The key text depends on the action and the selected names, for example move:A|B, so
        // repeated presses on the same objects pass the same key.
        doc_->moveObjects(selection_, dx, dy, QStringLiteral("move:") + selection_.join(QLatin1Char('|')));
    }
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(fieldMimeType()))
        event->acceptProposedAction();
}

// Entering the widget checks just the data format; here the position counts too, so the cursor
// refuses places outside the bands.
void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(fieldMimeType()) && !bandAt(toPaper(event->position())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(fieldMimeType()))
        return;
    // The data is the field's index in DesignerFields(), written as decimal text.
    const int index = event->mimeData()->data(fieldMimeType()).toInt();
    if (!dropField(index, event->position().toPoint(), event->modifiers() & Qt::ControlModifier).isEmpty())
        event->acceptProposedAction();
}

// Returns the names of the added objects. An empty list means nothing was added: an index out of
// range, a point outside the bands, or a fixed name already in use.
QStringList DesignerCanvas::dropField(int fieldIndex, QPoint widgetPos, bool withCaption)
{
    const QList<DesignerField>& fields = DesignerFields();
    if (fieldIndex < 0 || fieldIndex >= fields.size())
        return {};
    const QPointF paper = toPaper(widgetPos);
    const QString band = bandAt(paper);
    if (band.isEmpty())
        return {};
    // a print fills the one object of that name
    const QString& fixedName = fields[fieldIndex].objectName;
    if (!fixedName.isEmpty() && doc_->tpl().findObject(fixedName)) {
        InfoBox(QStringLiteral("报表中已有对象“%1”。").arg(fixedName));
        return {};
    }
    const QRectF area = bandArea(band);
    QPointF at = paper - area.topLeft();
    // A drop on the caption or left of the band gives a negative position; 5 pixels above the body
    // becomes 0, the top of the band.
    at = QPointF(snapped(std::max(0.0, at.x())), snapped(std::max(0.0, at.y())));
    const QStringList names
        = doc_->addObjects(band, FieldObjects(fields[fieldIndex], at, withCaption), QStringLiteral("添加字段"));
    setSelection(names);
    setFocus();
    return names;
}
