#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace ui {

// A flat text button of the list windows' tool rows, named for the tests.
QToolButton* NewFlatButton(QWidget* parent, const QString& text, const char* name);

} // namespace ui
