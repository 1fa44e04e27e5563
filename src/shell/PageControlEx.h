#pragma once

#include <QTabBar>

class QToolButton;

// The tab strip above the child windows: one tab per tabbed child window,
// matched with it by caption. The selected tab is drawn highlighted with
// blue bold text and carries the close button SpdClose (never the tab of
// "单据录入"). A double-click anywhere closes the active child; a tab is
// moved by dragging the strip and dropping on another tab.
class PageControlEx : public QTabBar {
    Q_OBJECT
public:
    explicit PageControlEx(QWidget* parent = nullptr);

    QToolButton* SpdClose = nullptr;

    // Selects a tab without raising tabSelectedByUser.
    void selectQuietly(int index);
    int indexOfText(const QString& text) const;

    // The drop of a drag: moves the selected tab onto the first tab whose
    // rectangle holds the point, unless that is the selected tab itself.
    void dropAt(const QPoint& point);

signals:
    // The user chose a tab: a new one, or a click on the selected one.
    void tabSelectedByUser(int index);
    void closeRequested(); // the close button or a double-click

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void tabLayoutChange() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCloseButton();

    bool quiet_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
};

namespace shell {

// "单据录入" keeps its caption as its tab text; every other tab text is the
// caption and six spaces, room for the close button.
QString TabTextOf(const QString& caption);
// The caption a tab text stands for.
QString CaptionOfTab(const QString& tabText);

} // namespace shell
