// The version comparison on any two texts (the input split at its first NUL byte): it never
// crashes, no version is newer than itself, and "newer" is never true both ways.
#include "FuzzSupport.h"

#include "VersionCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QString first = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString second = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));
    FUZZ_CHECK(!VersionCompare::isNewer(first, first), "no version is newer than itself");
    FUZZ_CHECK(!(VersionCompare::isNewer(first, second) && VersionCompare::isNewer(second, first)),
               "newer is never true both ways");
    return 0;
}
