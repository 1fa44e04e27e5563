#include "shell/PageControlEx.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
const QString EntryCaption = QStringLiteral("单据录入");
const QString TabPadding = QStringLiteral("      ");
} // namespace

QString shell::TabTextOf(const QString& caption) { return caption == EntryCaption ? caption : caption + TabPadding; }

QString shell::CaptionOfTab(const QString& tabText)
{
    return tabText == EntryCaption ? tabText : tabText.chopped(qMin<qsizetype>(6, tabText.size()));
}

PageControlEx::PageControlEx(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("PageControlEx"));
    setFixedHeight(23);
    setExpanding(false);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setAttribute(Qt::WA_Hover);

    SpdClose = new QToolButton(this);
    SpdClose->setObjectName(QStringLiteral("SpdClose"));
    SpdClose->setText(QStringLiteral("X"));
    SpdClose->setAutoRaise(true);
    SpdClose->setFixedSize(16, 16);
    SpdClose->setToolTip(QStringLiteral("关闭当前窗体"));
    SpdClose->setStyleSheet(QStringLiteral("QToolButton { color: grey; font-weight: bold; border: none; }"
                                           "QToolButton:hover { color: red; }"));
    SpdClose->hide();
    connect(SpdClose, &QToolButton::clicked, this, &PageControlEx::closeRequested);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        placeCloseButton();
        if (!quiet_ && index >= 0)
            emit tabSelectedByUser(index);
    });
}

void PageControlEx::selectQuietly(int index)
{
    quiet_ = true;
    setCurrentIndex(index);
    quiet_ = false;
    placeCloseButton();
}

int PageControlEx::indexOfText(const QString& text) const
{
    for (int i = 0; i < count(); ++i)
        if (tabText(i) == text)
            return i;
    return -1;
}

QSize PageControlEx::tabSizeHint(int index) const
{
    QFont bold = font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(tabText(index)) + 14;
    return QSize(qMax(width, 40), 23);
}

void PageControlEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette pal = palette();
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        if (!r.isValid())
            continue;
        const bool selected = i == currentIndex();
        QFont font = this->font();
        font.setBold(selected);
        painter.setFont(font);
        painter.fillRect(r, selected ? pal.color(QPalette::Light) : pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(selected ? QColor(Qt::blue) : pal.color(QPalette::WindowText));
        const QPoint offset = selected ? QPoint(6, 5) : QPoint(4, 3);
        painter.drawText(r.adjusted(offset.x(), offset.y() - 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, tabText(i));
    }
}

void PageControlEx::placeCloseButton()
{
    if (!SpdClose)
        return; // still being built
    const int index = currentIndex();
    if (index < 0 || tabText(index) == EntryCaption) {
        SpdClose->hide();
        return;
    }
    const QRect r = tabRect(index);
    SpdClose->move(r.right() + 1 - 19, r.top() + 3);
    SpdClose->show();
    SpdClose->raise();
}

void PageControlEx::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    placeCloseButton();
}

void PageControlEx::resizeEvent(QResizeEvent* event)
{
    QTabBar::resizeEvent(event);
    placeCloseButton();
}

void PageControlEx::mousePressEvent(QMouseEvent* event)
{
    const int selectedBefore = currentIndex();
    QTabBar::mousePressEvent(event);
    // A click on the tab that is already selected selects nothing new, yet
    // its window may be minimised: the main window brings it back.
    const int hit = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit >= 0 && hit == selectedBefore && hit == currentIndex())
        emit tabSelectedByUser(hit);
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position().toPoint();
}

void PageControlEx::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && !dragging_
        && (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        setCursor(Qt::DragMoveCursor);
    }
    QTabBar::mouseMoveEvent(event);
}

void PageControlEx::mouseReleaseEvent(QMouseEvent* event)
{
    const bool dropped = dragging_;
    pressed_ = false;
    dragging_ = false;
    unsetCursor();
    QTabBar::mouseReleaseEvent(event);
    if (dropped)
        dropAt(event->position().toPoint());
}

void PageControlEx::dropAt(const QPoint& point)
{
    const int selected = currentIndex();
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(point) && i != selected) {
            quiet_ = true;
            moveTab(selected, i);
            quiet_ = false;
            placeCloseButton();
            return;
        }
    }
}

void PageControlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit closeRequested();
    QTabBar::mouseDoubleClickEvent(event);
}
