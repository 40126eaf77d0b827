/*
 * Keeps one reading of the engine store's file index and answers from it whether the current
 * name's file is taken. setEngine clears the index without reading, so taken stays false until
 * refresh runs. refresh reads the index, re-arms the watcher if it holds no folder yet, and
 * recomputes taken. Every input change ends in updateTaken, which emits only when the answer
 * flips.
 */
#include "SessionFolderIndex.h"

#include "PlayerEngine.h"

#include <QFileInfo>

SessionFolderIndex::SessionFolderIndex(QObject *parent)
    : QObject(parent)
{
}

SessionFolderIndex::~SessionFolderIndex() = default;

QObject *SessionFolderIndex::engine() const
{
    return m_engine.data();
}

void SessionFolderIndex::setEngine(QObject *engine)
{
    auto *next = qobject_cast<PlayerEngine *>(engine);
    if (next == m_engine)
        return;
    m_engine = next;
    // The previous engine's index would answer for the wrong folder, so the index stays empty
    // until refresh runs.
    m_index = {};
    watchFolder();
    updateTaken();
    emit engineChanged();
}

void SessionFolderIndex::setWatching(bool on)
{
    if (on == watching())
        return;
    if (on)
        m_watcher = std::make_unique<QFileSystemWatcher>();
    else
        m_watcher.reset();
    watchFolder();
    emit watchingChanged();
}

void SessionFolderIndex::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    updateTaken();
    emit nameChanged();
}

void SessionFolderIndex::refresh()
{
    m_index = m_engine ? m_engine->store().fileIndex() : SessionStore::FileIndex{};
    if (m_watcher && m_watcher->directories().isEmpty())
        watchFolder();
    updateTaken();
}

// A folder that does not exist yet cannot be watched: it is from the first reading that finds it.
void SessionFolderIndex::watchFolder()
{
    if (!m_watcher)
        return;
    // Clearing first leaves at most the current store's folder watched.
    if (const QStringList watched = m_watcher->directories(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!m_engine || !QFileInfo(m_engine->store().directory()).isDir())
        return;
    m_watcher->addPath(m_engine->store().directory());
    // UniqueConnection stops repeated calls from connecting refresh to the same watcher more than
    // once.
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &SessionFolderIndex::refresh,
            Qt::UniqueConnection);
}

void SessionFolderIndex::updateTaken()
{
    const bool taken = m_index.hasFile(m_name);
    if (taken == m_taken)
        return;
    m_taken = taken;
    emit takenChanged();
}
