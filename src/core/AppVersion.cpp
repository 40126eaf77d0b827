/*
 * Returns the version text supplied as a compile-time macro.
 */
#include "AppVersion.h"

namespace AppVersion {

QString string()
{
    return QStringLiteral(VANTELO_VERSION);
}

} // namespace AppVersion
