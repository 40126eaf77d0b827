// The launch-argument reader on any argument list (the input split at NUL bytes): it never
// crashes, and a preview count it accepts is within 1 to 6.
#include "FuzzSupport.h"

#include "LaunchArguments.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments;
    for (const QByteArray &piece : fuzzBytes(data, size).split('\0'))
        arguments << QString::fromLocal8Bit(piece);
    const LaunchOptions::Options options = LaunchOptions::parse(arguments);
    FUZZ_CHECK(!options.previewCount || (*options.previewCount >= 1 && *options.previewCount <= 6),
               "the preview count is kept within 1 to 6");
    FUZZ_CHECK(options == LaunchOptions::parse(arguments), "reading is a pure function");
    return 0;
}
