/*
 * Checks the one-time copy of settings from the old domain into the current one. copyOnce fills in
 * only the keys the current store lacks and then sets the migrated flag. It does nothing when that
 * flag is already true, and also when there is no old store. run reads the old JSON file; when
 * that file is missing or unreadable it copies nothing, sets no flag, writes no file and leaves
 * the old file as it was.
 */
#include "JsonSettingsStore.h"
#include "MemorySettingsStore.h"
#include "SettingsMigration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The key that copyOnce sets to true after copying; the expected maps below hold it like any other
// key.
const QString flag = QString::fromLatin1(SettingsMigration::migratedKey);

QVariantMap oldSettings()
{
    // Two of these keys, fadeSeconds and simpleMode, also sit in the current stores below, so
    // those old values must not reach the result.
    return {{QStringLiteral("fadeSeconds"), 0.5},
            {QStringLiteral("remoteCode"), QStringLiteral("4711")},
            {QStringLiteral("simpleMode"), true},
            {QStringLiteral("lastSession"), QStringLiteral("Gala")}};
}

TEST(SettingsMigrationTest, CopiesOnlyMissingKeysAndSetsTheFlag)
{
    // fadeSeconds is 2.0 here and 0.5 in the old store: the current value wins. remoteCode and
    // lastSession are absent here, so they come over.
    MemorySettingsStore current({{QStringLiteral("fadeSeconds"), 2.0}, {QStringLiteral("simpleMode"), false}});
    const MemorySettingsStore old(oldSettings());
    SettingsMigration::copyOnce(current, &old);

    const QVariantMap expected{{QStringLiteral("fadeSeconds"), 2.0},
                               {QStringLiteral("simpleMode"), false},
                               {QStringLiteral("remoteCode"), QStringLiteral("4711")},
                               {QStringLiteral("lastSession"), QStringLiteral("Gala")},
                               {flag, true}};
    EXPECT_EQ(current.values(), expected);
}

TEST(SettingsMigrationTest, AnEmptyOldDomainStillCountsAsCopied)
{
    MemorySettingsStore current;
    const MemorySettingsStore old;
    // An empty old store still records the copy as done, so a later start does not look at it
    // again.
    SettingsMigration::copyOnce(current, &old);
    EXPECT_EQ(current.values(), (QVariantMap{{flag, true}}));
}

TEST(SettingsMigrationTest, NoOldDomainLeavesEverythingAsItWas)
{
    MemorySettingsStore current({{QStringLiteral("fadeSeconds"), 2.0}});
    // With no old store, not even the flag is set, so a later start that finds one still copies
    // from it.
    SettingsMigration::copyOnce(current, nullptr);
    EXPECT_EQ(current.values(), (QVariantMap{{QStringLiteral("fadeSeconds"), 2.0}}));
}

TEST(SettingsMigrationTest, RunsOnlyWhileTheFlagIsNotTrue)
{
    const MemorySettingsStore old(oldSettings());

    MemorySettingsStore done({{flag, true}});
    SettingsMigration::copyOnce(done, &old);
    EXPECT_EQ(done.values(), (QVariantMap{{flag, true}}));

    // A flag stored as false counts as not done: the copy runs and turns it true.
    MemorySettingsStore storedFalse({{flag, false}});
    SettingsMigration::copyOnce(storedFalse, &old);
    EXPECT_EQ(storedFalse.value(flag), QVariant(true));
    EXPECT_EQ(storedFalse.value(QStringLiteral("remoteCode")), QVariant(QStringLiteral("4711")));

    // Keys that appear in the old domain later are not copied by a second start.
    MemorySettingsStore current;
    SettingsMigration::copyOnce(current, &old);
    MemorySettingsStore grown(oldSettings());
    grown.setValue(QStringLiteral("midiDestination"), QStringLiteral("Desk"));
    // The first copy set the flag, so this second call skips even though the old store has grown.
    SettingsMigration::copyOnce(current, &grown);
    EXPECT_FALSE(current.contains(QStringLiteral("midiDestination")));
}

class SettingsMigrationFiles : public ::testing::Test {
protected:
    QString oldPath() const { return dir.filePath(QStringLiteral("Halvora/Halvora.json")); }
    QString currentPath() const { return dir.filePath(QStringLiteral("Vantelo/Vantelo.json")); }

    void writeOld(const QByteArray &bytes)
    {
        // The old domain's folder does not exist in the fresh temporary directory until this
        // creates it.
        QDir().mkpath(QFileInfo(oldPath()).absolutePath());
        QFile file(oldPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray oldBytes() const
    {
        QFile file(oldPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(SettingsMigrationFiles, CopiesFromTheOldFileIntoTheCurrentFileAndLeavesTheOldOneAlone)
{
    // A negative number checks that signed values survive the trip through JSON.
    const QByteArray old = R"({"fadeSeconds": 0.5, "remoteCode": "4711", "lightOffsetMs": -40})";
    writeOld(old);
    {
        JsonSettingsStore current(currentPath());
        current.setValue(QStringLiteral("fadeSeconds"), 3.0);
        // The store's scope closes before readFile, so the checks read the file on disk, not the
        // object in memory.
        SettingsMigration::run(current, oldPath());
    }
    const auto stored = JsonSettingsStore::readFile(currentPath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("fadeSeconds")).toDouble(), 3.0);
    EXPECT_EQ(stored->value(QStringLiteral("remoteCode")), QVariant(QStringLiteral("4711")));
    EXPECT_EQ(stored->value(QStringLiteral("lightOffsetMs")).toDouble(), -40.0);
    EXPECT_EQ(stored->value(flag), QVariant(true));
    EXPECT_EQ(oldBytes(), old);
}

TEST_F(SettingsMigrationFiles, NoOldFileOrAnUnreadableOneLeavesTheFlagUnset)
{
    {
        JsonSettingsStore current(currentPath());
        SettingsMigration::run(current, oldPath());
        EXPECT_FALSE(current.contains(flag));
    }
    EXPECT_FALSE(QFileInfo::exists(currentPath())) << "nothing to record, nothing written";

    // Cut-off JSON: it must be neither copied nor moved aside as a ".corrupt" file.
    writeOld("{\"fadeSeconds\": ");
    JsonSettingsStore current(currentPath());
    SettingsMigration::run(current, oldPath());
    EXPECT_FALSE(current.contains(flag));
    EXPECT_EQ(oldBytes(), QByteArray("{\"fadeSeconds\": "));
    EXPECT_FALSE(QFileInfo::exists(oldPath() + QStringLiteral(".corrupt")));
}

TEST(SettingsMigrationPaths, OldAndCurrentDomainsLiveSideBySide)
{
    const QString oldPath = SettingsMigration::oldDomainPath();
    const QString currentPath = JsonSettingsStore::defaultPath();
    EXPECT_TRUE(oldPath.endsWith(QStringLiteral("/Halvora/Halvora.json")));
    EXPECT_TRUE(currentPath.endsWith(QStringLiteral("/Vantelo/Vantelo.json")));
    // section(0, -3) drops the last two parts, so ".../Halvora/Halvora.json" and
    // ".../Vantelo/Vantelo.json" must share the same parent folder.
    EXPECT_EQ(oldPath.section(QLatin1Char('/'), 0, -3), currentPath.section(QLatin1Char('/'), 0, -3));
}

} // namespace
