/*
 * Reads the page from the Qt resource; gives empty bytes when it cannot be opened.
 */
#include "RemotePage.h"

#include <QFile>

namespace RemotePage {

QByteArray bytes()
{
    QFile file(QStringLiteral(":/remote/index.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace RemotePage
