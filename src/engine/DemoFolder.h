// Where the demo videos are: the folder "Demo" beside the program, which the build fills.
#pragma once

#include <QString>

namespace DemoFolder {

// The environment variable that names another folder (tests, packaging).
inline constexpr char overrideVariable[] = "VANTELO_DEMO_DIR";

// $VANTELO_DEMO_DIR when set and not empty, else "Demo" in the program's own folder. Needs the
// application object for the program's folder. Creates and checks nothing.
QString locate();

} // namespace DemoFolder
