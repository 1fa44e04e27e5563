#pragma once

#include "report/ReportDesign.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

// "页面设置" of the report designer: paper (A4, A5, B5, 241 mm continuous
// form, custom size), orientation and margins in millimetres.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const report::PageSetup& setup, QWidget* parent = nullptr);
    report::PageSetup setup() const;

    QComboBox* PaperBox = nullptr;
    QComboBox* OrientationBox = nullptr;
    QDoubleSpinBox* WidthEdit = nullptr;
    QDoubleSpinBox* HeightEdit = nullptr;
    QDoubleSpinBox* LeftEdit = nullptr;
    QDoubleSpinBox* RightEdit = nullptr;
    QDoubleSpinBox* TopEdit = nullptr;
    QDoubleSpinBox* BottomEdit = nullptr;

private:
    void paperChosen();
    void orientationChosen();
};
