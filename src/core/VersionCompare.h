// Compares dotted version numbers such as "0.21.2" piece by piece.
#pragma once

#include <QString>

namespace VersionCompare {

// True when candidate is newer than current. Empty pieces are dropped, a missing piece counts
// as 0, and a piece counts as its leading ASCII digits (0 when there are none, when other
// numerals such as "½" or "٣" stand among them, or when they overflow 64 bits): "2b" is 2,
// "V2" is 0, so "1.0" equals "1.0.0" and "1.2b" equals "1.2".
bool isNewer(const QString &candidate, const QString &current);

} // namespace VersionCompare
