// The program's version text.
#pragma once

#include <QString>

namespace AppVersion {

QString string();

} // namespace AppVersion
