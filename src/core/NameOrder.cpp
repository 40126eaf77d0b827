/*
 * Builds the collator that orders names and sorts a list with it, one collator per sort call.
 */
#include "NameOrder.h"

#include <algorithm>

namespace NameOrder {

QCollator collator(const QLocale &locale)
{
    const bool plainC = locale.language() == QLocale::C;
    // Only the language is checked, so the C locale with any country becomes en_US.
    QCollator result(plainC ? QLocale(QLocale::English, QLocale::UnitedStates) : locale);
    result.setNumericMode(true);
    result.setCaseSensitivity(Qt::CaseInsensitive);
    return result;
}

void sort(QStringList &names, const QLocale &locale)
{
    const QCollator order = collator(locale);
    std::stable_sort(names.begin(), names.end(), [&order](const QString &a, const QString &b) {
        return order.compare(a, b) < 0;
    });
}

} // namespace NameOrder
