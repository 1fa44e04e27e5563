#pragma once

#include "report/ReportNode.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace report {
class DesignDocument;
struct ObjectStyle;
} // namespace report

// The page of the report designer: paper, margins, rulers in millimetres,
// the bands one below the other with their captions, and the objects drawn
// by the report engine's own painter (texts show their expressions). Objects
// are selected by click, Shift-click or a rubber band; the mouse moves them
// and resizes them by their handles, a band's lower edge sets its height;
// the arrow keys move (Ctrl: by one pixel), Shift+arrows resize. Fields of
// the designer's field list are dropped onto a band (Ctrl: with caption).
// Every change goes to the document as one edit.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(report::DesignDocument* doc, QWidget* parent = nullptr);

    // The selected objects (in the order selected) and the current band
    // (the band clicked last or holding the selection).
    const QStringList& selection() const { return selection_; }
    void setSelection(const QStringList& names);
    QString currentBand() const { return currentBand_; }
    void setCurrentBand(const QString& band);

    double zoom() const { return zoom_; }
    void setZoom(double zoom); // 0.5 to 4
    // The zoom at which the paper fills this width (the view's).
    double fitWidthZoom(int width) const;
    bool snapToGrid() const { return snap_; }
    void setSnapToGrid(bool on) { snap_ = on; }
    // Grid step in template pixels (2 mm) and the fine step (1 pixel).
    double gridStep() const;

    // Where a point of the template (pixels from the paper's corner) is on
    // the widget, and the band area of a band in template pixels.
    QPointF toWidget(QPointF paperPx) const;
    QPointF toPaper(QPointF widgetPos) const;
    QRectF bandArea(const QString& band) const;
    // An object's rectangle on the paper (template pixels).
    QRectF paperRect(const QString& object) const;
    // The band whose area holds the point (template pixels); empty if none.
    QString bandAt(QPointF paperPx) const;

    // A field of the field list dropped at a widget position; the objects
    // made are selected. What a drag-and-drop onto the page does.
    QStringList dropField(int fieldIndex, QPoint widgetPos, bool withCaption);

    QSize sizeHint() const override;

    static QString fieldMimeType();

signals:
    void selectionChanged();
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    void documentChanged();
    double scale() const;
    QSizeF contentSize() const; // template pixels
    QString objectAt(QPointF paperPx) const;
    // handle index 0..7 of the single selected object under the point, -1 if none
    int handleAt(QPointF widgetPos) const;
    QString bandEdgeAt(QPointF paperPx) const;
    QRectF draggedRect(const QString& object) const; // paper rect with the drag applied
    double snapped(double v) const;
    std::shared_ptr<const report::ObjectStyle> styleOf(const report::Node& node) const;

    report::DesignDocument* doc_;
    QStringList selection_;
    QString currentBand_;
    double zoom_ = 1.0;
    bool snap_ = true;

    Drag drag_ = Drag::None;
    QPointF pressPaper_; // where the drag started, template pixels
    QPointF dragDelta_;
    int handle_ = -1;
    QString dragBand_;
    QRectF rubber_; // template pixels

    mutable QHash<QString, std::pair<report::Node, std::shared_ptr<const report::ObjectStyle>>> styles_;
};
