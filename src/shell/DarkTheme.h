// The program's dark look: the Fusion style with a dark palette, for the Qt Quick control
// window and the Qt Widgets panels and alerts alike.
#pragma once

class QApplication;

namespace DarkTheme {

// Before any window or QML engine exists.
void apply(QApplication &application);

} // namespace DarkTheme
