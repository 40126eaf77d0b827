/*
 * Tests a settings store that keeps one JSON object in a file and writes each change through to
 * that file at once. Each test gets a fresh temporary folder. A scoped store followed by a second
 * store on the same path shows what reached the disk, and the static readFile inspects the file
 * without altering it. The cases cover kept value kinds, created folders and 0600 permissions,
 * damaged files moved to numbered .corrupt backups, wrong kinds read as nothing, NaN values, and a
 * full disk that must leave the earlier file intact.
 */
#include "JsonSettingsStore.h"
#include "ScarceDisk.h"
#include "SettingsRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class JsonSettingsStoreTest : public ::testing::Test {
protected:
    // The default name sits one folder below the temporary directory, so even the plain tests
    // start with a missing parent folder.
    QString path(const QString &name = QStringLiteral("Vantelo/Vantelo.json")) const
    {
        return dir.filePath(name);
    }

    // Creates the parent folders first because QFile does not create them. A failed ASSERT here
    // ends only this helper, not the calling test.
    void writeFile(const QString &filePath, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened yields an empty array, so a missing file compares equal to an
    // empty one.
    static QByteArray contents(const QString &filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Returns 0 when stat fails. The 0777 mask keeps only the permission bits, so a regular file
    // with mode 0100600 gives 0600.
    static mode_t mode(const QString &filePath)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(filePath).constData(), &info) != 0)
            return 0;
        return info.st_mode & 0777;
    }

    // Removed with all its contents when the fixture is destroyed, so no test sees another test's
    // files.
    QTemporaryDir dir;
};

// The inner block destroys the first store before the second opens, so every value read here must
// come back from the file.
TEST_F(JsonSettingsStoreTest, ValuesSurviveANewStoreWithTheirKinds)
{
    {
        JsonSettingsStore store(path());
        store.setValue(QStringLiteral("fadeSeconds"), 1.5);
        store.setValue(QStringLiteral("simpleMode"), true);
        store.setValue(QStringLiteral("remoteCode"), QStringLiteral("0427"));
        store.setValue(QStringLiteral("lightOffsetMs"), -120);
        store.setValue(QStringLiteral("lastUpdateCheck"), 1700000000.25);
    }
    JsonSettingsStore store(path());
    EXPECT_EQ(Settings::readDouble(store, QStringLiteral("fadeSeconds")), 1.5);
    EXPECT_EQ(Settings::readBool(store, QStringLiteral("simpleMode")), true);
    EXPECT_EQ(Settings::readString(store, QStringLiteral("remoteCode")), QStringLiteral("0427"));
    EXPECT_EQ(Settings::readDouble(store, QStringLiteral("lightOffsetMs")), -120.0);
    // The same stored -120 is read both as a double and as an int, so a whole number written as an
    // int keeps both readings.
    EXPECT_EQ(Settings::readInt(store, QStringLiteral("lightOffsetMs")), -120);
    EXPECT_EQ(Settings::readDouble(store, QStringLiteral("lastUpdateCheck")), 1700000000.25);
    // Five setValue calls with five distinct keys give exactly five keys. A key never set is
    // neither contained nor a valid QVariant.
    EXPECT_EQ(store.keys().size(), 5);
    EXPECT_FALSE(store.contains(QStringLiteral("midiDestination")));
    EXPECT_FALSE(store.value(QStringLiteral("midiDestination")).isValid());
}

TEST_F(JsonSettingsStoreTest, EveryChangeReachesTheFileAtOnce)
{
    JsonSettingsStore store(path());
    store.setValue(QStringLiteral("remoteEnabled"), true);
    store.setValue(QStringLiteral("midiDestination"), QStringLiteral("Desk"));
    // readFile bypasses the store's memory, so matching values prove that each setValue and remove
    // rewrote the file on its own.
    auto onDisk = JsonSettingsStore::readFile(path());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->value(QStringLiteral("remoteEnabled")), QVariant(true));
    EXPECT_EQ(onDisk->value(QStringLiteral("midiDestination")), QVariant(QStringLiteral("Desk")));

    store.remove(QStringLiteral("remoteEnabled"));
    onDisk = JsonSettingsStore::readFile(path());
    ASSERT_TRUE(onDisk);
    EXPECT_FALSE(onDisk->contains(QStringLiteral("remoteEnabled")));
    EXPECT_TRUE(onDisk->contains(QStringLiteral("midiDestination")));
}

TEST_F(JsonSettingsStoreTest, MissingFolderIsCreatedOnFirstWriteAndTheFileIsPrivate)
{
    const QString nested = path(QStringLiteral("config/deeper/Vantelo/Vantelo.json"));
    JsonSettingsStore store(nested);
    EXPECT_TRUE(store.keys().isEmpty());
    // Constructing the store and listing its keys must not create the file or its three missing
    // parent folders.
    EXPECT_FALSE(QFileInfo::exists(nested)) << "reading alone must not create the file";

    store.setValue(QStringLiteral("remoteCode"), QStringLiteral("1234"));
    ASSERT_TRUE(QFileInfo::exists(nested));
    EXPECT_EQ(mode(nested), 0600u);
    store.setValue(QStringLiteral("remoteCode"), QStringLiteral("5678"));
    EXPECT_EQ(mode(nested), 0600u) << "rewriting keeps the mode";
}

TEST_F(JsonSettingsStoreTest, AnExistingFileOpenToOthersIsMadePrivate)
{
    writeFile(path(), R"({"remoteCode": "1234"})");
    // These flags amount to 0644. Opening the store alone must narrow the file to 0600 and still
    // read the value.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    JsonSettingsStore store(path());
    EXPECT_EQ(mode(path()), 0600u);
    EXPECT_EQ(Settings::readString(store, QStringLiteral("remoteCode")), QStringLiteral("1234"));
}

TEST_F(JsonSettingsStoreTest, DamagedFilesAreMovedAsideAndDefaultsUsed)
{
    const QByteArray damaged[] = {
        "{\"fadeSeconds\": 2.0,",   // cut short
        "[1, 2, 3]",               // not an object
        "null",
        "\xff\xfe\x00garbage",     // not text at all
    };
    // Each input gets its own scratch folder, so the backup is always the plain ".corrupt" name
    // and never a numbered one.
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        QTemporaryDir scratch;
        const QString file = scratch.filePath(QStringLiteral("Vantelo.json"));
        writeFile(file, bytes);

        JsonSettingsStore store(file);
        EXPECT_TRUE(store.keys().isEmpty());
        // The backup holds the damaged bytes unchanged, and the store starts empty as if no file
        // existed.
        EXPECT_EQ(store.corruptBackup(), file + QStringLiteral(".corrupt"));
        EXPECT_EQ(contents(file + QStringLiteral(".corrupt")), bytes);

        // The first write replaces the damaged file with one holding only the new key, at 0600,
        // and leaves the backup as it was.
        store.setValue(QStringLiteral("simpleMode"), true);
        const auto onDisk = JsonSettingsStore::readFile(file);
        ASSERT_TRUE(onDisk);
        EXPECT_EQ(onDisk->keys(), QStringList{QStringLiteral("simpleMode")});
        EXPECT_EQ(mode(file), 0600u);
        EXPECT_EQ(contents(file + QStringLiteral(".corrupt")), bytes);
    }
}

TEST_F(JsonSettingsStoreTest, ASecondDamagedFileNeverReplacesTheFirstBackup)
{
    writeFile(path(), "first {");
    { JsonSettingsStore store(path()); }
    writeFile(path(), "second {");
    JsonSettingsStore store(path());
    EXPECT_EQ(contents(path() + QStringLiteral(".corrupt")), QByteArray("first {"));
    // With ".corrupt" already taken, the next free name is ".corrupt.2". The first backup keeps
    // its original bytes.
    EXPECT_EQ(store.corruptBackup(), path() + QStringLiteral(".corrupt.2"));
    EXPECT_EQ(contents(path() + QStringLiteral(".corrupt.2")), QByteArray("second {"));
}

// A zero-byte file counts as an empty object: no backup name is reported and no backup file is
// created.
TEST_F(JsonSettingsStoreTest, AnEmptyFileIsAnEmptyStoreNotADamagedOne)
{
    writeFile(path(), "");
    JsonSettingsStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_TRUE(store.corruptBackup().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".corrupt")));
}

TEST_F(JsonSettingsStoreTest, ValuesOfTheWrongKindReadAsNothing)
{
    // A valid object whose values have the wrong types: text for a number or a bool, a number for
    // text, null, and a list for a bool.
    writeFile(path(), R"({"fadeSeconds": "slow", "simpleMode": "maybe", "remoteCode": 1234,
                          "lightOffsetMs": null, "midiSendNoteOff": [true]})");
    JsonSettingsStore store(path());
    // Wrong kinds do not count as damage, so no backup is made.
    EXPECT_TRUE(store.corruptBackup().isEmpty());
    EXPECT_EQ(Settings::readDouble(store, QStringLiteral("fadeSeconds")), std::nullopt);
    EXPECT_EQ(Settings::readBool(store, QStringLiteral("simpleMode")), std::nullopt);
    EXPECT_EQ(Settings::readString(store, QStringLiteral("remoteCode")), std::nullopt);
    EXPECT_EQ(Settings::readDouble(store, QStringLiteral("lightOffsetMs")), std::nullopt);
    EXPECT_EQ(Settings::readBool(store, QStringLiteral("midiSendNoteOff")), std::nullopt);
}

TEST_F(JsonSettingsStoreTest, ANonFiniteNumberDoesNotSpoilTheFile)
{
    JsonSettingsStore store(path());
    store.setValue(QStringLiteral("fadeSeconds"), 2.0);
    // NaN has no JSON form. Reopening must still parse the file, keeping the values on either side
    // and reading this key as nothing.
    store.setValue(QStringLiteral("lightOffsetMs"), std::numeric_limits<double>::quiet_NaN());
    store.setValue(QStringLiteral("simpleMode"), true);

    JsonSettingsStore reopened(path());
    EXPECT_TRUE(reopened.corruptBackup().isEmpty());
    EXPECT_EQ(Settings::readDouble(reopened, QStringLiteral("fadeSeconds")), 2.0);
    EXPECT_EQ(Settings::readDouble(reopened, QStringLiteral("lightOffsetMs")), std::nullopt);
    EXPECT_EQ(Settings::readBool(reopened, QStringLiteral("simpleMode")), true);
}

TEST_F(JsonSettingsStoreTest, AFullDiskKeepsTheFileAndTheValuesOfThisRun)
{
    // The test then writes an 8192-character value, far more than the 4096 passed to leaveRoom, so
    // the rewrite cannot fit.
    ScarceDisk disk(path(QStringLiteral("disk")));
    const QString file = path(QStringLiteral("disk/Vantelo/Vantelo.json"));
    JsonSettingsStore store(file);
    store.setValue(QStringLiteral("remoteCode"), QStringLiteral("1234"));
    const QByteArray before = contents(file);
    ASSERT_FALSE(before.isEmpty());

    disk.leaveRoom(4096);
    const QString longName(8192, QLatin1Char('x'));
    store.setValue(QStringLiteral("midiDestination"), longName);

    // The failed write must leave the old bytes in place and no extra or hidden file in the
    // folder. The store's memory must still hold both values.
    EXPECT_EQ(contents(file), before);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Vantelo.json")});
    EXPECT_EQ(Settings::readString(store, QStringLiteral("midiDestination")), longName);
    EXPECT_EQ(Settings::readString(store, QStringLiteral("remoteCode")), QStringLiteral("1234"));
}

TEST_F(JsonSettingsStoreTest, ReadFileTouchesNothing)
{
    // A missing file and an unparseable file both give nullopt. Unlike the constructor, readFile
    // makes no ".corrupt" backup.
    EXPECT_EQ(JsonSettingsStore::readFile(path()), std::nullopt);
    writeFile(path(), "{oops");
    EXPECT_EQ(JsonSettingsStore::readFile(path()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".corrupt")));
    writeFile(path(), R"({"a": 1})");
    const auto map = JsonSettingsStore::readFile(path());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->keys(), QStringList{QStringLiteral("a")});
}

} // namespace
