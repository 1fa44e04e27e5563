#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>

class QLineEdit;
class QWidget;
class StationScale;

// Takes the indicator's weight into a bill's 总重 and 皮重 boxes, by key
// (F2, F3, on the window and its children) or by the panel's buttons, and
// remembers which weights came from the indicator: a box keeps that mark
// until its text changes, so a taken weight changed by hand counts as
// typed. Only a stable weight of at least the minimum is taken; anything
// else is refused with a message saying why. With the station's
// FillNetWeight, 净重 follows as 总重 − 皮重 whenever both are numbers.
class WeightCapture : public QObject {
    Q_OBJECT
public:
    WeightCapture(StationScale& scale, QWidget* window, QLineEdit* gross, QLineEdit* tare, QLineEdit* net);

    static QKeySequence GrossKey(); // F2
    static QKeySequence TareKey(); // F3
    static QString GrossCaption(); // "取总重 F2"
    static QString TareCaption(); // "取皮重 F3"

    // True when the weight went into the box; otherwise the operator was told why.
    bool takeGross() { return take(gross_); }
    bool takeTare() { return take(tare_); }
    // Why the current reading may not be taken; empty when it may.
    QString refusal() const;
    // Where the weights in the boxes came from, for the bill's log row:
    // "（总重取自仪表，皮重手工录入）"; empty when both boxes are empty.
    QString weightSources() const;
    // Whether the box holds the weight the indicator gave it.
    bool takenFromIndicator(QLineEdit* box) const { return taken_.contains(box); }

private:
    bool take(QLineEdit* box);
    void fillNet();

    StationScale& scale_;
    QLineEdit* gross_;
    QLineEdit* tare_;
    QLineEdit* net_;
    QHash<QLineEdit*, QString> taken_; // box → the text the indicator gave it
};
