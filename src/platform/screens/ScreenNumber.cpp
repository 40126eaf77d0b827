#include "ScreenNumber.h"

#include <QByteArray>
#include <QScreen>

namespace ScreenNumber {

quint32 fromIdentity(const QString &manufacturer, const QString &model, const QString &serialNumber)
{
    if (manufacturer.isEmpty() && model.isEmpty() && serialNumber.isEmpty())
        return 0;
    // A separator between the fields keeps ("AB", "C") apart from ("A", "BC").
    QByteArray bytes = manufacturer.toUtf8();
    bytes.append('\0').append(model.toUtf8()).append('\0').append(serialNumber.toUtf8());

    quint32 hash = 2166136261u;
    for (const char byte : std::as_const(bytes)) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // 0 means "no number" to every reader.
    return hash == 0 ? 1 : hash;
}

quint32 of(const QScreen &screen)
{
    return fromIdentity(screen.manufacturer(), screen.model(), screen.serialNumber());
}

QString name(const QScreen &screen)
{
    const QString model = screen.model();
    return model.isEmpty() ? screen.name() : model;
}

} // namespace ScreenNumber
