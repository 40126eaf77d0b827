// Which players the engine keeps ready to start: those of shown videos, and the playlist's
// current and next items; every other player may let its decoder go.
#include "SessionFixture.h"

#include <gtest/gtest.h>

namespace {

QList<bool> neededOf(const QList<VideoTrack *> &tracks)
{
    QList<bool> needed;
    for (VideoTrack *track : tracks)
        needed.append(EngineFixture::fake(track)->needed);
    return needed;
}

ScreenKey monitorKey(int n)
{
    const ScreenInfo screen = Monitors::external(n);
    return ScreenKey{screen.displayNumber, screen.name, screen.pixelSize.width(), screen.pixelSize.height(), n};
}

} // namespace

TEST(PlayersNeededTest, AShowNeedsThePlayersOfItsShownVideosOnly)
{
    SessionFixture f;
    f.make(Monitors::withExternals(2));
    const QList<VideoTrack *> tracks = f.add({QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("c.mp4")});
    processEvents();
    EXPECT_EQ(neededOf(tracks), (QList<bool>{true, true, false})); // two monitors, the third waits

    f.engine().assign(tracks.at(0), std::nullopt);
    EXPECT_EQ(neededOf(tracks), (QList<bool>{false, true, false}));
    f.engine().assign(tracks.at(2), f.target(QStringLiteral("Screen 2")));
    EXPECT_EQ(neededOf(tracks), (QList<bool>{false, true, true}));
    f.engine().showOnAllScreens(tracks.at(1));
    EXPECT_EQ(neededOf(tracks), (QList<bool>{false, true, false}));
}

TEST(PlayersNeededTest, APlaylistNeedsItsCurrentAndNextItems)
{
    SessionFixture f;
    f.make(Monitors::withExternals(1));
    QList<Assignment> items;
    for (const char *name : {"1.mp4", "2.mp4", "3.mp4", "4.mp4"})
        items.append(SessionFixture::video(f.media(QString::fromLatin1(name)).toLocalFile()));
    Session playlist(QStringLiteral("P"), items, false, std::nullopt, std::nullopt, std::nullopt);
    playlist.playlist = true;
    playlist.playlistScreens = QList<ScreenKey>{monitorKey(0)};
    f.store(playlist);
    f.engine().loadSession(QStringLiteral("P"));
    const QList<VideoTrack *> tracks = f.engine().tracks();
    ASSERT_EQ(tracks.size(), 4);
    EXPECT_EQ(neededOf(tracks), (QList<bool>{true, true, false, false}));

    f.engine().playItem(2, false);
    EXPECT_EQ(neededOf(tracks), (QList<bool>{false, false, true, true}));

    // The last item has no next one, unless the playlist loops.
    f.engine().playItem(3, false);
    EXPECT_EQ(neededOf(tracks), (QList<bool>{false, false, false, true}));
    f.engine().setLoop(true);
    EXPECT_EQ(neededOf(tracks), (QList<bool>{true, false, false, true}));

    // A video moved behind the current one is next.
    f.engine().playItem(1, false);
    f.engine().moveTrack(tracks.at(3), -1); // 1 2 4 3
    EXPECT_EQ(neededOf(f.engine().tracks()), (QList<bool>{false, true, true, false}));
}
