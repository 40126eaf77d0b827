// Whether an X compositing manager runs, so that a window's alpha can be faded. Without one
// an X window is either drawn or not: fades then darken the picture inside the window instead.
#pragma once

namespace CompositorProbe {

// True when every X screen of Qt's display has a compositing manager (the owner of the
// selection _NET_WM_CM_S<n>); false on other platforms and whenever that cannot be told.
bool isRunning();

} // namespace CompositorProbe
