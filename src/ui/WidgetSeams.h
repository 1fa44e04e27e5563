#pragma once

class QWidget;

namespace ui {

// The real message boxes and file dialogs, on Qt Widgets. Until they are
// installed (the program does it first thing; the administration tool never
// does), boxes are only logged and file dialogs are cancelled. A test that
// installs scripted ones replaces them for its lifetime.
void InstallWidgetSeams();

// The parent of a box that names none: the active window, if any.
QWidget* messageParent();

} // namespace ui
