/*
 * Builds the text id by which targets are identified and compared.
 */
#include "OutputTarget.h"

QString OutputTarget::id() const
{
    return (isPreview ? QStringLiteral("p-") : QStringLiteral("s-")) + QString::number(key.displayID)
        + QLatin1Char('-') + QString::number(key.index) + QLatin1Char('-') + key.name;
}
