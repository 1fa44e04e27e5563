/*
 * Shows what the station's scale reports and offers the two buttons for taking a weight. The
 * constructor builds the labels and connects the scale's changed signal to showState, which reads
 * the connection, the latest reading and the verdict afresh each time. No weight is stored in the
 * panel, so the labels are a pure view of the scale.
 */
#include "weighing/LiveWeightPanel.h"

#include "weighing/StationScale.h"
#include "weighing/WeightCapture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Changes a copy, so the base font keeps its size. Pixels rather than points keep the height
// independent of the screen's font resolution.
QFont pixelFont(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPushButton* takeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(110, 40);
    button->setFont(pixelFont(button->font(), 14, true));
    return button;
}

} // namespace

// The scale is held by reference and not owned, so it must outlive the panel.
LiveWeightPanel::LiveWeightPanel(StationScale& scale, QWidget* parent) : QFrame(parent), scale_(scale)
{
    setObjectName(QStringLiteral("LiveWeightPanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(10);

    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("LabelScaleState"));
    stateLabel->setFont(pixelFont(font(), 18, true));
    stateLabel->setAlignment(Qt::AlignCenter);
    stateLabel->setMinimumWidth(90);
    row->addWidget(stateLabel);

    // Digits on a dark display, as on the indicator.
    auto* display = new QFrame(this);
    display->setStyleSheet(QStringLiteral("background: #102010; border-radius: 4px;"));
    auto* digits = new QHBoxLayout(display);
    digits->setContentsMargins(12, 0, 12, 0);
    weightLabel = new QLabel(display);
    weightLabel->setObjectName(QStringLiteral("LabelLiveWeight"));
    weightLabel->setFont(pixelFont(font(), 40, true));
    weightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    weightLabel->setMinimumWidth(260);
    weightLabel->setStyleSheet(QStringLiteral("color: #40ff40;"));
    digits->addWidget(weightLabel, 1);
    unitLabel = new QLabel(display);
    unitLabel->setObjectName(QStringLiteral("LabelLiveUnit"));
    unitLabel->setFont(pixelFont(font(), 20, true));
    unitLabel->setMinimumWidth(36);
    unitLabel->setStyleSheet(QStringLiteral("color: #40ff40;"));
    digits->addWidget(unitLabel);
    row->addWidget(display, 1);

    // No click is connected here; code that acts on one reaches the buttons through the public
    // members.
    grossButton = takeButton(WeightCapture::GrossCaption(), "BtnTakeGross", this);
    tareButton = takeButton(WeightCapture::TareCaption(), "BtnTakeTare", this);
    row->addWidget(grossButton);
    row->addWidget(tareButton);

    connect(&scale_, &StationScale::changed, this, &LiveWeightPanel::showState);
    // Fills the labels at once; otherwise they would stay empty until the scale next reports a
    // change.
    showState();
}

void LiveWeightPanel::showState()
{
    // Only what changed is set: the labels repaint, not the form.
    auto set = [](QLabel* label, const QString& text, const QString& style = QString()) {
        if (label->text() != text)
            label->setText(text);
        // A null style, the default, leaves the label's style as it is; this is how the digits
        // keep their green.
        if (!style.isNull() && label->styleSheet() != style)
            label->setStyleSheet(style);
    };
    const std::optional<scale::Reading>& reading = scale_.reading();
    // The connection is tested as well as the reading, so a reading left over from before a lost
    // line is not shown as live. Connected without a reading gives 无读数, not connected gives 未连接,
    // and the tooltip carries the scale's problem.
    if (!scale_.connected() || !reading) {
        set(weightLabel, QStringLiteral("----"));
        set(unitLabel, QString());
        set(stateLabel, scale_.connected() ? QStringLiteral("无读数") : QStringLiteral("未连接"),
            QStringLiteral("color: gray;"));
        stateLabel->setToolTip(scale_.problem());
        return;
    }
    // Removes the problem text once readings arrive again.
    stateLabel->setToolTip(QString());
    using Kind = scale::Reading::Kind;
    // A weight is shown and returns. The other kinds set only their state and break to the shared
    // lines below, which blank the digits and the unit so that an old weight does not stay beside
    // 超载.
    switch (reading->kind) {
    case Kind::Weight:
        set(weightLabel, reading->weightText());
        set(unitLabel, reading->unit);
        // Stability comes from the scale's verdict, not from the kind of reading: a weight of 1560
        // shows the same digits either way, with 稳定 in green or 动态 in orange.
        if (scale_.verdict().stable)
            set(stateLabel, QStringLiteral("稳定"), QStringLiteral("color: green;"));
        else
            set(stateLabel, QStringLiteral("动态"), QStringLiteral("color: #d07000;"));
        return;
    case Kind::Overload:
        set(stateLabel, QStringLiteral("超载"), QStringLiteral("color: red;"));
        break;
    case Kind::Underload:
        set(stateLabel, QStringLiteral("欠载"), QStringLiteral("color: red;"));
        break;
    case Kind::Error:
        set(stateLabel, QStringLiteral("仪表错误"), QStringLiteral("color: red;"));
        break;
    }
    set(weightLabel, QStringLiteral("----"));
    set(unitLabel, QString());
}
