#include "weighing/WeighingWindows.h"

#include "shell/MainCommands.h"
#include "shell/MainWindow.h"
#include "weighing/LiveWeightPanel.h"
#include "weighing/ScaleSettingsWindow.h"
#include "weighing/StationScale.h"
#include "weighing/WeightCapture.h"

#include <QBoxLayout>
#include <QPushButton>

WeightCapture* weighing::AttachLiveWeight(
    QWidget* window, QWidget* column, QLineEdit* gross, QLineEdit* tare, QLineEdit* net)
{
    const scale::ScaleSettings settings = ReadStationScaleSettings();
    auto* layout = qobject_cast<QBoxLayout*>(column->layout());
    if (!settings.enabled || !layout)
        return nullptr;
    auto* scale = new StationScale(settings, window);
    auto* panel = new LiveWeightPanel(*scale, column);
    layout->insertWidget(0, panel);
    auto* capture = new WeightCapture(*scale, window, gross, tare, net);
    QObject::connect(panel->grossButton, &QPushButton::clicked, capture, &WeightCapture::takeGross);
    QObject::connect(panel->tareButton, &QPushButton::clicked, capture, &WeightCapture::takeTare);
    return capture;
}

void weighing::RegisterWeighingWindows()
{
    shell::RegisterCommand(ScaleSettingsWindow::MenuEntry(), [] {
        ScaleSettingsWindow window(TheMainWindow);
        window.exec();
    });
}
