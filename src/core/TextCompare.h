// Names and other user text compare as Unicode text under canonical equivalence: a precomposed
// letter equals the same letter written with a combining mark.
#pragma once

#include <QString>

namespace TextCompare {

inline QString canonical(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

inline bool same(const QString &a, const QString &b)
{
    return a == b || canonical(a) == canonical(b);
}

// Full case mapping on both sides, then canonical equivalence.
inline bool sameIgnoringCase(const QString &a, const QString &b)
{
    return same(a.toLower(), b.toLower());
}

} // namespace TextCompare
