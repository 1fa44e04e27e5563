#include "ui/PopupBelow.h"

#include <QMenu>
#include <QWidget>

void PopupBelow(QWidget* control, QMenu* menu) { menu->popup(control->mapToGlobal(QPoint(0, control->height()))); }
