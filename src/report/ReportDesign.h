#pragma once

#include "report/ReportTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <vector>

namespace report {

// Millimetres and template pixels (96 dpi).
double mmToPx(double mm);
double pxToMm(double px);
// The value on the nearest line of a grid of that step; a step of 0 or
// less leaves it as it is.
double snapToGrid(double value, double step);
// A number as the designer writes it into a template: at most four
// decimals, no trailing zeros, a dot.
QString designNumber(double value);

// The bands the designer adds, in the order a page shows them.
struct DesignBandKind {
    QString tag; // TfrxMasterData …
    QString caption; // "主数据" …
};
const QList<DesignBandKind>& designBandKinds();
// The caption of a band element ("主数据"); the tag itself for other bands.
QString bandCaption(const QString& tag);

// Paper and margins of a page, in millimetres.
struct PageSetup {
    double widthMm = 210;
    double heightMm = 297;
    int paperSize = 9; // the paper's number as templates store it (256: custom)
    bool landscape = false;
    double leftMm = 10, rightMm = 10, topMm = 10, bottomMm = 10;
    bool operator==(const PageSetup&) const = default;
};

enum class AlignTool { Lefts, Rights, Tops, Bottoms, SameWidth, SameHeight, CentreInBand };

// A template being designed: the engine's own element tree and the edits
// the designer makes to it. Every edit is one step of the undo stack;
// everything no edit touches (scripts, data sets, unknown elements and
// attributes, the other pages) stays as it was read and is saved back
// unchanged. Works on one page at a time (the current page) and knows
// nothing of windows or selections: edits name the objects they change.
class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(QObject* parent = nullptr);

    // Starts over on a template: no undo steps, not modified. A template
    // without a page gets an empty A4 page (saved only after an edit).
    void setTemplate(Template tpl);
    const Template& tpl() const { return tpl_; }
    QUndoStack* undoStack() { return &undo_; }
    bool isModified() const { return !undo_.isClean(); }
    // Writes the file whole or not at all; the document is then unmodified.
    bool save(const QString& path, QString* error);

    int pageCount() const;
    int currentPage() const { return page_; }
    void setCurrentPage(int index);
    const Node* page() const;
    PageSetup pageSetup() const;
    // Page width minus the margins, in pixels.
    double printableWidth() const;

    // The bands of the current page from top to bottom as the designer shows
    // them (by Top, then in file order).
    QStringList bandNames() const;
    // The object or band of that name on the current page; null if none.
    const Node* find(const QString& name) const;
    // The band an object lies on (empty for none).
    QString bandOf(const QString& objectName) const;
    // The objects of a band, in drawing order.
    QStringList objectsOf(const QString& bandName) const;
    // Left, Top, Width, Height of a band or an object (objects: within their band).
    QRectF rectOf(const QString& name) const;
    // A name no element of the template has yet: prefix + the first free number.
    QString freeName(const QString& prefix) const;

    // The edits. Each returns what it made (or whether anything changed);
    // an edit that changes nothing adds no undo step.
    // A band of that kind at that position of bandNames() (-1: the end);
    // childOf names the band whose Child it becomes (child bands).
    QString addBand(const QString& tag, int position = -1, const QList<std::pair<QString, QString>>& attributes = {},
        const QString& childOf = QString());
    bool removeBand(const QString& name);
    // One place up (-1) or down (+1) in bandNames().
    bool moveBand(const QString& name, int delta);
    bool setBandHeight(const QString& name, double height);
    // Objects onto a band in one step; each gets a free name unless its own
    // is free (an object named "Title" keeps that name while no other has
    // it). Returns the names given, in order.
    QStringList addObjects(const QString& bandName, std::vector<Node> objects, const QString& text = QString());
    bool deleteObjects(const QStringList& names);
    // Edits with the same non-empty merge tag that follow each other are one
    // undo step (the arrow keys pressed again and again on one selection).
    bool moveObjects(const QStringList& names, double dx, double dy, const QString& mergeTag = QString());
    // Objects onto another band at new rectangles (within that band), in
    // their drawing order, drawn over what the band holds.
    bool moveToBand(const QStringList& names, const QString& bandName, const QHash<QString, QRectF>& rects);
    // New rectangles (within their bands) for objects.
    bool setRects(
        const QHash<QString, QRectF>& rects, const QString& text = QString(), const QString& mergeTag = QString());
    // One property of several objects (or bands); an empty value removes it.
    bool setProperty(const QStringList& names, const QString& attribute, const QString& value);
    bool setProperties(const QStringList& names, const QList<std::pair<QString, QString>>& values);
    // Properties that differ from object to object, in one step.
    bool setPropertiesEach(const QHash<QString, QList<std::pair<QString, QString>>>& values);
    bool bringToFront(const QStringList& names);
    bool sendToBack(const QStringList& names);
    // Lines the objects up with the first one named (CentreInBand: each in
    // its own band).
    bool align(const QStringList& names, AlignTool tool);
    // Paper, orientation and margins; bands that were as wide as the
    // printable width stay so.
    bool setPageSetup(const PageSetup& setup);

    // The objects as the designer's clipboard holds them (a small template).
    QByteArray copyObjects(const QStringList& names) const;
    // Pastes clipboard data onto a band, moved by offset; the names given.
    QStringList pasteObjects(const QString& bandName, const QByteArray& data, QPointF offset = {});

signals:
    // After every edit, undo and redo.
    void changed();

private:
    friend class SnapshotCommand;
    Node* pageNode();
    Node* findNode(const QString& name);
    Node* bandNode(const QString& name);
    // Runs an edit on the tree; one undo step when it changed anything.
    template <typename Edit>
    bool edit(const QString& text, Edit&& change, const QString& mergeTag = QString());
    void restackBands(std::vector<Node*> bands);
    // The named objects to the end (front) or the start of their bands.
    bool restack(const QStringList& names, bool toFront);
    void restore(const Node& root);

    Template tpl_;
    QUndoStack undo_;
    int page_ = 0;
};

} // namespace report
