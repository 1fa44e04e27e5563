#include "ui/PopupBelow.h"

#include <QMenu>
#include <QWidget>

using namespace ui;

void ui::PopupBelow(QWidget* control, QMenu* menu) { menu->popup(control->mapToGlobal(QPoint(0, control->height()))); }
