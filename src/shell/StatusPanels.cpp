#include "shell/StatusPanels.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

StatusPanels::StatusPanels(int panelCount, QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int i = 0; i < panelCount; ++i) {
        widths_ << 50;
        texts_ << QString();
        alignments_ << (Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void StatusPanels::setPanelWidth(int index, int width)
{
    if (index >= 0 && index < widths_.size()) {
        widths_[index] = width;
        update();
    }
}

void StatusPanels::setPanelText(int index, const QString& text)
{
    if (index >= 0 && index < texts_.size()) {
        texts_[index] = text;
        update();
    }
}

void StatusPanels::setPanelAlignment(int index, Qt::Alignment alignment)
{
    if (index >= 0 && index < alignments_.size()) {
        alignments_[index] = alignment | Qt::AlignVCenter;
        update();
    }
}

QSize StatusPanels::sizeHint() const { return QSize(200, fontMetrics().height() + 8); }

QSize StatusPanels::minimumSizeHint() const { return QSize(0, fontMetrics().height() + 8); }

void StatusPanels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    int x = 0;
    for (int i = 0; i < widths_.size(); ++i) {
        const QRect r(x, 1, widths_[i] - 2, height() - 2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect inner = r.adjusted(4, 0, -4, 0);
        // A text wider than its panel keeps its beginning in view.
        const bool tooWide = painter.fontMetrics().horizontalAdvance(texts_[i]) > inner.width();
        painter.drawText(inner, tooWide ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(alignments_[i]), texts_[i]);
        x += widths_[i];
    }
}
