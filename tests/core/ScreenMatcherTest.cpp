/*
 * Tests ScreenMatcher::match, which maps each saved screen key to a place in the current list of
 * screens, or to none. Matching runs in passes of falling strength: display number with name, then
 * name with size, then name alone, then the same index, then the lowest free place. No place is
 * handed out twice. A saved key is placed by the earliest pass that finds it a place, even ahead
 * of saved keys listed before it.
 */
#include "ScreenMatcher.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Positions = QList<std::optional<qsizetype>>;
// Shortens std::nullopt in the expected lists.
const std::nullopt_t none = std::nullopt;

// Arguments follow the ScreenKey fields: display number, name, width, height, index.
ScreenKey key(quint32 displayID, const QString &name, qint64 width, qint64 height, qint64 index)
{
    return ScreenKey{displayID, name, width, height, index};
}

// Current places of a typical rig: two projectors of one model and a side monitor.
const QList<ScreenKey> rig{
    key(11, QStringLiteral("EPSON PJ"), 1920, 1080, 0),
    key(12, QStringLiteral("EPSON PJ"), 1920, 1080, 1),
    key(13, QStringLiteral("DELL U2720Q"), 3840, 2160, 2),
};

TEST(ScreenMatcherTest, EmptyListsNeverFail)
{
    // With nothing saved the result is empty. With nothing current, each saved key gets none, one
    // entry per saved key.
    EXPECT_EQ(ScreenMatcher::match({}, rig), Positions{});
    EXPECT_EQ(ScreenMatcher::match({}, {}), Positions{});
    EXPECT_EQ(ScreenMatcher::match(rig, {}), (Positions{none, none, none}));
}

TEST(ScreenMatcherTest, SameMonitorsComeBackInAnyOrder)
{
    const QList<ScreenKey> saved{rig[2], rig[0], rig[1]};
    // Each saved key finds its own display number and name wherever it now sits.
    EXPECT_EQ(ScreenMatcher::match(saved, rig), (Positions{2, 0, 1}));
}

TEST(ScreenMatcherTest, EachPassRecognisesItsKindOfMatch)
{
    struct Case {
        const char *what;
        ScreenKey saved;
        qsizetype expected;
    };
    const QList<ScreenKey> current{
        key(21, QStringLiteral("A"), 1920, 1080, 0),
        key(22, QStringLiteral("B"), 1920, 1080, 1),
        key(23, QStringLiteral("B"), 1280, 720, 2),
        key(24, QStringLiteral("C"), 800, 600, 3),
    };
    // Each saved key is tried alone, so only one pass decides each case. Number 24 with name X
    // fails the first pass and shares no name. Its index 9 is beyond the list, so it falls to the
    // lowest free place, 0.
    const Case cases[] = {
        {"display number and name", key(23, QStringLiteral("B"), 1, 1, 9), 2},
        {"display number alone is not enough", key(24, QStringLiteral("X"), 1, 1, 9), 0},
        {"renumbered: name and size", key(99, QStringLiteral("B"), 1280, 720, 0), 2},
        {"other resolution: first place with the name", key(99, QStringLiteral("B"), 640, 480, 0), 1},
        {"unknown monitor at the same index", key(99, QStringLiteral("Z"), 1, 1, 3), 3},
        {"nothing alike: lowest free place", key(99, QStringLiteral("Z"), 1, 1, 7), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScreenMatcher::match({c.saved}, current), Positions{c.expected});
    }
}

TEST(ScreenMatcherTest, NamesMatchUnderCanonicalEquivalence)
{
    const QList<ScreenKey> current{key(1, QStringLiteral("Cafe"), 1, 1, 0),
                                   key(2, QStringLiteral("Cafe\u0301"), 1, 1, 1)};
    // Café with a precomposed é equals Cafe followed by a combining acute, so number 2 with that
    // name takes place 1 in the first pass.
    EXPECT_EQ(ScreenMatcher::match({key(2, QStringLiteral("Caf\u00e9"), 9, 9, 0)}, current), Positions{1});
}

TEST(ScreenMatcherTest, DisplayNumberZeroNeverMatchesInTheFirstPass)
{
    // Preview windows carry no number: equal numbers 0 with equal names must not count as the
    // same monitor, or the first saved key would take the first window.
    const QList<ScreenKey> current{
        key(0, QStringLiteral("Preview"), 640, 360, 0),
        key(0, QStringLiteral("Preview"), 800, 450, 1),
    };
    const QList<ScreenKey> saved{key(0, QStringLiteral("Preview"), 1, 1, 9),
                                 key(0, QStringLiteral("Preview"), 640, 360, 9)};
    // The saved key sized 640x360 takes place 0 by name and size. That leaves place 1 to the first
    // saved key, which only shares the name.
    EXPECT_EQ(ScreenMatcher::match(saved, current), (Positions{1, 0}));
}

TEST(ScreenMatcherTest, AnEarlierPassWinsOverAnEarlierSavedKey)
{
    const ScreenKey place = key(5, QStringLiteral("P"), 1920, 1080, 0);
    const QList<ScreenKey> saved{key(7, QStringLiteral("A"), 1, 1, 0), key(5, QStringLiteral("P"), 1, 1, 4)};
    // The second saved key takes the only place by number and name in the first pass. The first
    // saved key would only have reached it in the last pass, so it gets none.
    EXPECT_EQ(ScreenMatcher::match(saved, {place}), (Positions{none, 0}));
}

TEST(ScreenMatcherTest, EqualSavedKeysShareNoPlace)
{
    const QList<ScreenKey> saved{rig[0], rig[0], rig[0], rig[0]};
    // The first takes its own monitor; the second the other of the same model; the third
    // the last free place; the fourth nothing.
    EXPECT_EQ(ScreenMatcher::match(saved, rig), (Positions{0, 1, 2, none}));
}

TEST(ScreenMatcherTest, MoreSavedKeysThanPlacesLeaveTheLastWithout)
{
    const QList<ScreenKey> saved{
        key(91, QStringLiteral("Gone 1"), 1, 1, 7),
        key(92, QStringLiteral("Gone 2"), 1, 1, 8),
        key(93, QStringLiteral("Gone 3"), 1, 1, 9),
        key(94, QStringLiteral("Gone 4"), 1, 1, 10),
    };
    // None of the saved keys resembles any place, so they take the lowest free places in saved
    // order until all three are gone.
    EXPECT_EQ(ScreenMatcher::match(saved, rig), (Positions{0, 1, 2, none}));
}

TEST(ScreenMatcherTest, AMonitorKeyFindsThePreviewWindowAtItsIndex)
{
    const QList<ScreenKey> previews{
        key(0, QStringLiteral("Preview 1"), 640, 360, 0),
        key(0, QStringLiteral("Preview 2"), 640, 360, 1),
        key(0, QStringLiteral("Preview 3"), 640, 360, 2),
    };
    const QList<ScreenKey> saved{rig[2], rig[1]};
    // Monitor keys share neither number nor name with preview windows, so the index pass places
    // them: index 2 and index 1.
    EXPECT_EQ(ScreenMatcher::match(saved, previews), (Positions{2, 1}));
}

TEST(ScreenMatcherTest, NoPlaceIsHandedOutTwice)
{
    // Every saved key alike in some way to several places, across all passes.
    const QList<ScreenKey> current{
        key(1, QStringLiteral("M"), 100, 100, 0), key(2, QStringLiteral("M"), 200, 200, 1),
        key(3, QStringLiteral("N"), 100, 100, 0), key(0, QStringLiteral("M"), 100, 100, 2),
    };
    const QList<ScreenKey> saved{
        key(0, QStringLiteral("M"), 100, 100, 0), key(2, QStringLiteral("M"), 100, 100, 2),
        key(3, QStringLiteral("M"), 300, 300, 1), key(1, QStringLiteral("N"), 100, 100, 0),
        key(4, QStringLiteral("Q"), 1, 1, 0),
    };
    const Positions result = ScreenMatcher::match(saved, current);
    // The result has one entry per saved key, even when some get none.
    ASSERT_EQ(result.size(), saved.size());
    // saved1: pass 1 takes 1 (id 2, M). saved0: pass 2 takes 0. saved3: pass 2 takes 2 (N,100).
    // saved2: pass 3 takes 3 (M). saved4: nothing left.
    EXPECT_EQ(result, (Positions{0, 1, 3, 2, none}));
}

} // namespace
