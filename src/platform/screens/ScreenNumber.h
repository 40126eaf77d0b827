// The display number and name of a connected screen, the same wherever screens are listed
// or remembered.
#pragma once

#include <QString>
#include <QtGlobal>

class QScreen;

namespace ScreenNumber {

// A stable, non-zero 32-bit FNV-1a hash of what the monitor says of itself, so that the same
// monitor keeps its number across launches and ports; 0 when it says nothing.
quint32 fromIdentity(const QString &manufacturer, const QString &model, const QString &serialNumber);

quint32 of(const QScreen &screen);

// The monitor's model, else the name the system gives its output.
QString name(const QScreen &screen);

} // namespace ScreenNumber
