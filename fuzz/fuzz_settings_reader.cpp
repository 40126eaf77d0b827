// The settings file reader on any bytes, and the typed reads of every value it finds.
#include "FuzzSupport.h"

#include "JsonSettingsStore.h"
#include "SettingsRead.h"

#include <QDir>
#include <QFile>

#include <cmath>

#include <unistd.h>

namespace {

// One file per process, rewritten for every input: the reader takes a path.
const QString &scratchFile()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/vantelo-fuzz-settings-%1.json").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(scratchFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(fuzzBytes(data, size));
    }
    const std::optional<QVariantMap> map = JsonSettingsStore::readFile(scratchFile());
    if (!map)
        return 0;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const auto number = Settings::toDouble(it.value());
        FUZZ_CHECK(!number || std::isfinite(*number), "a number read is finite");
        Settings::toInt(it.value());
        Settings::toBool(it.value());
        Settings::toString(it.value());
    }
    return 0;
}
