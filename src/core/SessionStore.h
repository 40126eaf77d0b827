// The folder of saved sessions: one JSON file per session, addressed by the session's name.
// No index and no cache: every listing reads the folder afresh.
#pragma once

#include "Result.h"
#include "Session.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class SessionStore {
public:
    // Touches nothing on disk.
    explicit SessionStore(QString directory);

    const QString &directory() const { return m_directory; }

    // "Halvora Data/Sessions" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share);
    // fails when the user has no usable data folder. Creates nothing.
    static Result<QString> defaultDirectory();

    // The name made safe as a file name, then ".json": each of / \ : ? % * | " < > becomes
    // "-", white space is trimmed, empty becomes "Untitled", a leading "." gets a "_" before it.
    static QString fileName(const QString &name);

    // Both names give the same file name, ignoring case (canonically equivalent text).
    static bool sameFile(const QString &a, const QString &b);

    // Whether the file name of that name can exist: at most SessionLimits::maxFileNameBytes
    // bytes as the file system spells it (UTF-8), not characters.
    static bool fileNameFits(const QString &name);

    // The names stored inside the session files that can be opened, without duplicates, in
    // NameOrder. Never fails: an unreadable folder lists nothing; other files are left out.
    QStringList names() const;

    // What one listing finds: the sessions as names() lists them, each with its kind, and the
    // files with a ".json" name left out, each with the reason as a clause ("it is larger than
    // 64 MB", "it is not a valid session file (…)"): beyond the SessionLimits, unreadable, not a
    // session, or holding a name that no file could carry. Folders are passed over.
    struct Listed {
        QString name;
        bool playlist = false;
    };
    struct Refused {
        QString fileName;
        QString reason;
    };
    struct Listing {
        QList<Listed> sessions;
        QList<Refused> refused;
    };
    // Reads every file once; never fails, like names().
    Listing listing() const;

    // Creates the folder when needed and replaces the session's file atomically; on failure an
    // earlier file of that name is left as it was. A session beyond the SessionLimits, or whose
    // name makes no possible file name, is refused before anything is written.
    Status save(const Session &session) const;

    // The session in the file of that name; its name is the one inside the file. A file beyond
    // the SessionLimits fails, saying which limit.
    Result<Session> load(const QString &name) const;

    // Removes the file of that name (a file or link, never a folder); a missing file is an error.
    Status deleteSession(const QString &name) const;

    // Whether something already occupies the file of that name.
    bool hasFile(const QString &name) const;

    // One reading of the folder, which then answers hasFile() for any number of names as it
    // would have at that moment: for a question asked at every keystroke.
    class FileIndex {
    public:
        bool hasFile(const QString &name) const;

    private:
        friend class SessionStore;
        QSet<QString> m_keys; // the key of every entry's name, as same-file entries share it
    };
    FileIndex fileIndex() const;

private:
    // The path of the entry that the name addresses: the exact file name when it exists,
    // otherwise an existing entry whose name is the same file, otherwise the exact file name.
    QString pathFor(const QString &name) const;
    std::optional<QString> existingPathFor(const QString &name) const;

    QString m_directory;
};
