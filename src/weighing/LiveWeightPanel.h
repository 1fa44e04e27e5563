#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class StationScale;

// The live weight in large digits over a bill form: the weight and its
// unit, "稳定"/"动态" (or why there is none: "未连接", "超载"), and the two
// buttons that take the weight into 总重 and 皮重 (their keys on them). The
// buttons take no focus, so the form's Enter chain and Tab order stay as
// they are.
class LiveWeightPanel : public QFrame {
    Q_OBJECT
public:
    LiveWeightPanel(StationScale& scale, QWidget* parent = nullptr);

    QLabel* weightLabel = nullptr; // LabelLiveWeight: "1560", "----"
    QLabel* unitLabel = nullptr; // LabelLiveUnit
    QLabel* stateLabel = nullptr; // LabelScaleState: 稳定, 动态, 未连接 …
    QPushButton* grossButton = nullptr; // BtnTakeGross
    QPushButton* tareButton = nullptr; // BtnTakeTare

private:
    void showState();
    StationScale& scale_;
};
