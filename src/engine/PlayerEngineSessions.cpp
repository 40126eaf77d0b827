// The engine's session operations: saving, opening, deleting and clearing sessions, switching
// between show and playlist, the list of stored names, import and export of exchange files,
// and the built-in demos.
#include "PlayerEngine.h"

void PlayerEngine::saveSession(const QString &name)
{
    Q_UNUSED(name);
}

void PlayerEngine::saveCurrentOrAsk()
{
}

void PlayerEngine::loadSession(const QString &name)
{
    Q_UNUSED(name);
}

void PlayerEngine::deleteSession(const QString &name)
{
    Q_UNUSED(name);
}

void PlayerEngine::newSession()
{
}

void PlayerEngine::switchTab(bool toPlaylist)
{
    Q_UNUSED(toPlaylist);
}

void PlayerEngine::clearForTest()
{
}

void PlayerEngine::reloadNames()
{
}

QString PlayerEngine::cleanSessionName(const QString &name)
{
    return name;
}

QStringList PlayerEngine::visibleSessionNames() const
{
    return {};
}

void PlayerEngine::clearSession(bool playlist)
{
    Q_UNUSED(playlist);
}

void PlayerEngine::importSession()
{
}

void PlayerEngine::exportSession()
{
}

void PlayerEngine::loadDemo(bool playlist)
{
    Q_UNUSED(playlist);
}

void PlayerEngine::addDemoScreen()
{
}

QList<QUrl> PlayerEngine::demoVideoURLs() const
{
    return {};
}
