// Reading files that the program did not write itself (session files, exchange files): a pipe
// or a device carrying a matching name must neither block the caller nor be read.
#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

namespace RegularFile {

// The whole content of the regular file at path (symbolic links followed); anything else fails
// with a description naming the file. A file larger than `maxBytes` (when not negative) fails
// without being read.
Result<QByteArray> read(const QString &path, qint64 maxBytes = -1);

// The system's text for an errno value ("No such file or directory").
QString systemMessage(int errorNumber);

} // namespace RegularFile
