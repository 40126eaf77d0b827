// Where the demo videos are, found from the program's own place: "../share/vantelo/Demo" from
// an installed program (the application folder's usr/bin, a system prefix), else the folder
// "Demo" beside the program, which the build fills.
#pragma once

#include <QString>

namespace DemoFolder {

// The environment variable that names another folder (tests, packaging).
inline constexpr char overrideVariable[] = "VANTELO_DEMO_DIR";

// $VANTELO_DEMO_DIR when set and not empty, else besideProgram() of the program's folder. Needs
// the application object for the program's folder.
QString locate();
// "../share/vantelo/Demo" from the folder when that is a folder, else "Demo" in it.
QString besideProgram(const QString &programFolder);

} // namespace DemoFolder
