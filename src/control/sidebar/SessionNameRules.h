// What the save sheet tells about a name before it is saved, by the rules the engine and the
// session store save by: the cleaned name, the demos' reserved names, and whether a stored
// session would be replaced (the same file name, ignoring case).
#pragma once

#include <QString>
#include <QStringList>

namespace SessionNameRules {

QString cleaned(const QString &name);
// The cleaned name is a built-in demo's.
bool reserved(const QString &name);
// Some stored name addresses the same file as the cleaned name.
bool replacesStored(const QStringList &storedNames, const QString &name);
// Why no file could hold a session of the cleaned name, as the sheet warns of it (a file name
// longer than the file system allows, counted in bytes; a null character); empty when one can.
QString fileNameProblem(const QString &name);

} // namespace SessionNameRules
