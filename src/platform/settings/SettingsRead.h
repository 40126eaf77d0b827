// Typed reads of settings. Each gives nothing when the key is absent or its value is not of
// the asked kind, so that callers fall back to their own default.
#pragma once

#include "SettingsStore.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace Settings {

// A finite number; text, Bools, NaN and infinities give nothing.
std::optional<double> readDouble(const SettingsStore &store, const QString &key);
// A finite number cut toward zero to a whole number within the 64-bit range.
std::optional<qint64> readInt(const SettingsStore &store, const QString &key);
// A Bool, a number (non-zero is true) or one of the texts true/false, yes/no, 1/0.
std::optional<bool> readBool(const SettingsStore &store, const QString &key);
// Text only: a number is not turned into text.
std::optional<QString> readString(const SettingsStore &store, const QString &key);

// The same rules on a value already read.
std::optional<double> toDouble(const QVariant &value);
std::optional<qint64> toInt(const QVariant &value);
std::optional<bool> toBool(const QVariant &value);
std::optional<QString> toString(const QVariant &value);

} // namespace Settings
