/*
 * Lets the user edit a page setup whose working state lives only in the input boxes. The
 * constructor fills them from the given setup, works out which listed paper the size belongs to,
 * and only then connects the two slots that react to a change of paper or orientation. Width and
 * height hold the sheet as it is turned, not its portrait size. setup() reads the boxes back into
 * a new value.
 */
#include "printing/PageSetupDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// One entry of the paper list; its position in Papers is also its index in PaperBox.
struct Paper {
    const char* caption;
    double width; // in portrait: the sheet as it feeds
    double height;
    // Not unique: the continuous form and the custom size share 256, so the constructor recognises
    // a paper by its measurements instead.
    int number; // as templates store it
};
// The last one is the custom size.
const Paper Papers[] = {
    {"A4（210×297毫米）", 210, 297, 9},
    {"A5（148×210毫米）", 148, 210, 11},
    {"B5（182×257毫米）", 182, 257, 13},
    // a continuous form is 241 mm across the carriage and 140 mm long
    {"241毫米连续纸（241×140毫米）", 241, 140, 256},
    {"自定义", 0, 0, 256},
};
// Counts the custom entry, so PaperCount - 1 is its index throughout. A new paper put before it
// needs no other change.
constexpr int PaperCount = sizeof(Papers) / sizeof(Papers[0]);

// The box rounds to 0.1 mm and clamps to its range: 209.97 becomes 210.0, and a negative margin
// becomes 0. setup() returns these adjusted values.
QDoubleSpinBox* mmBox(QWidget* parent, const char* name, double maximum)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(1);
    box->setRange(0, maximum);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(const report::PageSetup& setup, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_PR_DesignerPage"));
    setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout;
    PaperBox = new QComboBox(this);
    PaperBox->setObjectName(QStringLiteral("PaperBox"));
    for (const Paper& paper : Papers)
        PaperBox->addItem(QString::fromUtf8(paper.caption));
    OrientationBox = new QComboBox(this);
    OrientationBox->setObjectName(QStringLiteral("OrientationBox"));
    OrientationBox->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    WidthEdit = mmBox(this, "WidthEdit", 2000);
    HeightEdit = mmBox(this, "HeightEdit", 2000);
    LeftEdit = mmBox(this, "LeftEdit", 200);
    RightEdit = mmBox(this, "RightEdit", 200);
    TopEdit = mmBox(this, "TopEdit", 200);
    BottomEdit = mmBox(this, "BottomEdit", 200);
    form->addRow(QStringLiteral("纸张："), PaperBox);
    form->addRow(QStringLiteral("方向："), OrientationBox);
    form->addRow(QStringLiteral("宽度："), WidthEdit);
    form->addRow(QStringLiteral("高度："), HeightEdit);
    form->addRow(QStringLiteral("左边距："), LeftEdit);
    form->addRow(QStringLiteral("右边距："), RightEdit);
    form->addRow(QStringLiteral("上边距："), TopEdit);
    form->addRow(QStringLiteral("下边距："), BottomEdit);

    WidthEdit->setValue(setup.widthMm);
    HeightEdit->setValue(setup.heightMm);
    LeftEdit->setValue(setup.leftMm);
    RightEdit->setValue(setup.rightMm);
    TopEdit->setValue(setup.topMm);
    BottomEdit->setValue(setup.bottomMm);
    OrientationBox->setCurrentIndex(setup.landscape ? 1 : 0);
    // Custom unless a listed paper matches.
    int chosen = PaperCount - 1;
    // A size matches within half a millimetre on both sides, upright or turned: 209.8×297 and
    // 297×210 are both A4. Only the list entry is chosen; the boxes keep the size from the setup.
    for (int i = 0; i < PaperCount - 1; ++i) {
        const Paper& paper = Papers[i];
        const bool portrait
            = std::abs(setup.widthMm - paper.width) < 0.5 && std::abs(setup.heightMm - paper.height) < 0.5;
        const bool turned
            = std::abs(setup.widthMm - paper.height) < 0.5 && std::abs(setup.heightMm - paper.width) < 0.5;
        if (portrait || turned) {
            chosen = i;
            break;
        }
    }
    PaperBox->setCurrentIndex(chosen);
    // The size can be typed only for the custom paper, the same rule as in paperChosen, which has
    // not run yet.
    WidthEdit->setEnabled(chosen == PaperCount - 1);
    HeightEdit->setEnabled(chosen == PaperCount - 1);
    // Connected only after the boxes are filled. Earlier, setting the orientation of a landscape
    // 297×210 setup would run orientationChosen and turn it into 210×297.
    connect(PaperBox, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
    connect(OrientationBox, &QComboBox::currentIndexChanged, this, &PageSetupDialog::orientationChosen);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // Both buttons only close the dialog with a result. Cancelling does not put the boxes back, so
    // setup() should be used only after an accept.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// The custom entry keeps the size last shown as the starting point for typing. Other papers
// replace it, turned if landscape is set: A4 becomes 297×210, the continuous form 140×241.
void PageSetupDialog::paperChosen()
{
    const int i = PaperBox->currentIndex();
    const bool custom = i == PaperCount - 1;
    WidthEdit->setEnabled(custom);
    HeightEdit->setEnabled(custom);
    if (custom)
        return;
    const bool landscape = OrientationBox->currentIndex() == 1;
    const Paper& paper = Papers[i];
    WidthEdit->setValue(landscape ? paper.height : paper.width);
    HeightEdit->setValue(landscape ? paper.width : paper.height);
}

void PageSetupDialog::orientationChosen()
{
    // Turning the paper swaps its sides, whichever side is the longer: a
    // portrait paper may be wider than tall (a continuous form).
    const double w = WidthEdit->value(), h = HeightEdit->value();
    // Both sides were read beforehand, since this call overwrites the width. The swap also works
    // on boxes disabled for a listed paper, and turning back restores the size.
    WidthEdit->setValue(h);
    HeightEdit->setValue(w);
}

report::PageSetup PageSetupDialog::setup() const
{
    report::PageSetup s;
    s.widthMm = WidthEdit->value();
    s.heightMm = HeightEdit->value();
    const int i = PaperBox->currentIndex();
    // The index is valid because the constructor always selects an entry. The number follows the
    // chosen entry, not the size: 210×297 typed as custom is still stored as 256.
    s.paperSize = Papers[i].number;
    s.landscape = OrientationBox->currentIndex() == 1;
    s.leftMm = LeftEdit->value();
    s.rightMm = RightEdit->value();
    s.topMm = TopEdit->value();
    s.bottomMm = BottomEdit->value();
    return s;
}
