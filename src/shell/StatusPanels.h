#pragma once

#include <QStatusBar>

// A status bar of panels with fixed widths, drawn side by side from the
// left (a panel that runs past the right edge is cut off).
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanels(int panelCount, QWidget* parent = nullptr);

    int panelCount() const { return int(widths_.size()); }
    int panelWidth(int index) const { return widths_.value(index); }
    QString panelText(int index) const { return texts_.value(index); }
    void setPanelWidth(int index, int width);
    void setPanelText(int index, const QString& text);
    void setPanelAlignment(int index, Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> widths_;
    QStringList texts_;
    QList<Qt::Alignment> alignments_;
};
