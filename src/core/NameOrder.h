// The order of names in every list shown to the operator: case ignored, runs of digits by their
// numeric value ("file 9" before "file 10"), in the user's locale.
#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace NameOrder {

// Qt's collator for the C locale ignores both the numeric and the case setting, so a system
// that runs under C or POSIX (LANG unset, LANG=C.UTF-8) collates as en_US instead.
QCollator collator(const QLocale &locale = QLocale::system());

// Stable: names that compare equal keep their order.
void sort(QStringList &names, const QLocale &locale = QLocale::system());

} // namespace NameOrder
