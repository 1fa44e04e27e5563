#pragma once

// A paint device that keeps what is painted on it: every piece of text with
// the point where it starts, and every filled rectangle, in device pixels.
// Lets tests check where things print without comparing images.

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

class RecordingPaintEngine : public QPaintEngine {
public:
    struct Text {
        QString text;
        QPointF at; // baseline start, device pixels
        QTransform transform; // of the painter: rotated text shows here
        QFont font; // bold, italic, underline, size as drawn
        QColor color; // of the pen
    };

    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            pen_ = state.pen().color();
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { images.append(transform_.mapRect(r)); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        images.append(transform_.mapRect(r));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({item.text(), transform_.map(p), transform_, item.font(), pen_});
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->rects.append(transform_.mapRect(rects[i]));
    }
    void drawPath(const QPainterPath& path) override { this->rects.append(transform_.map(path).boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        this->rects.append(transform_.map(polygon).boundingRect());
    }

    // The texts that start inside the rectangle, joined in painting order.
    QString textIn(const QRectF& area) const
    {
        QString joined;
        for (const Text& t : texts)
            if (area.contains(t.at))
                joined += t.text;
        return joined;
    }

    QList<Text> texts;
    QList<QRectF> rects;
    QList<QRectF> images;

private:
    QTransform transform_;
    QColor pen_;
};

class RecordingPaintDevice : public QPaintDevice {
public:
    RecordingPaintDevice(QSize size, int dpi) : size_(size), dpi_(dpi) { }
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingPaintEngine& engine() const { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return qRound(size_.width() * 25.4 / dpi_);
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / dpi_);
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    int dpi_;
    mutable RecordingPaintEngine engine_;
};
