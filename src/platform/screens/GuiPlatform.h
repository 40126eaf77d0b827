// Qt aborts the process when its platform plugin finds no display; the program decides before
// it creates any GUI object whether one can be reached.
#pragma once

namespace GuiPlatform {

// Sets QT_QPA_PLATFORM to xcb when it is unset (the output windows rely on X11 window
// flags), then tells whether that platform can start here: for xcb an X server must accept a
// connection, for wayland WAYLAND_DISPLAY must be set; other platforms need no display.
bool prepare();

} // namespace GuiPlatform
