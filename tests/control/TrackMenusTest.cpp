// The card's menus: the context menu of each mode, the monitor picker with a saved monitor
// that is absent, choosing in the picker, and the extra-monitor menu's entries and checks.
#include "CardTargets.h"
#include "TrackMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TrackMenus::Action;
using TrackMenus::CardMode;

// Flattens menu entries to their texts and writes dividers as "---", so each expected list also
// shows where the separators fall.
std::vector<std::string> texts(const QList<TrackMenus::Entry> &entries)
{
    std::vector<std::string> list;
    for (const TrackMenus::Entry &entry : entries)
        list.push_back(entry.isDivider() ? "---" : entry.text.toStdString());
    return list;
}

// The order matters: the outputs appear in menus in this order. DELL is labelled "Screen 2", LG
// "Screen 3", and the own screen "This Computer".
const QList<OutputTarget> threeOutputs{monitor(0, QStringLiteral("DELL"), 1920, 1080),
                                       monitor(1, QStringLiteral("LG"), 3840, 2160), ownScreen()};

TEST(CardMode, FollowsPlaylistThenSimple)
{
    // The first flag wins whatever the second is; only when it is false does the second choose
    // between the simple and the advanced show.
    EXPECT_EQ(TrackMenus::cardMode(true, true), CardMode::playlist);
    EXPECT_EQ(TrackMenus::cardMode(true, false), CardMode::playlist);
    EXPECT_EQ(TrackMenus::cardMode(false, true), CardMode::simpleShow);
    EXPECT_EQ(TrackMenus::cardMode(false, false), CardMode::advancedShow);
}

TEST(ContextMenu, EntriesPerMode)
{
    // The simple show offers no context menu at all.
    EXPECT_TRUE(TrackMenus::contextMenu(CardMode::simpleShow, threeOutputs).isEmpty());

    const auto playlist = TrackMenus::contextMenu(CardMode::playlist, threeOutputs);
    EXPECT_EQ(texts(playlist), std::vector<std::string>{"Remove from Playlist\u2026"});
    // Removal from a playlist goes through a confirmation action, unlike the advanced show's
    // direct remove checked below.
    EXPECT_EQ(playlist[0].action, Action::confirmRemove);

    const auto advanced = TrackMenus::contextMenu(CardMode::advancedShow, threeOutputs);
    EXPECT_EQ(texts(advanced), (std::vector<std::string>{"Don\u2019t Show", "Show on Screen 2", "Show on Screen 3",
                                                         "Show on This Computer", "---", "Show in File Manager",
                                                         "Remove from Session"}));
    // Index 2 is "Show on Screen 3", so its target is the LG output, threeOutputs[1].
    EXPECT_EQ(advanced[0].action, Action::unassign);
    EXPECT_EQ(advanced[2].action, Action::assign);
    EXPECT_EQ(advanced[2].target->id(), threeOutputs[1].id());
    EXPECT_EQ(advanced[5].action, Action::reveal);
    EXPECT_EQ(advanced[6].action, Action::remove) << "the advanced show removes without asking";

    // With no outputs, only the entries that do not depend on an output remain, still split by the
    // divider.
    EXPECT_EQ(texts(TrackMenus::contextMenu(CardMode::advancedShow, {})),
              (std::vector<std::string>{"Don\u2019t Show", "---", "Show in File Manager", "Remove from Session"}));
}

TEST(MonitorPicker, OffersTheAbsentSavedMonitorAsWaiting)
{
    // A saved screen that matches none of threeOutputs, so it counts as absent.
    const ScreenKey absent{9, QStringLiteral("Projector"), 1280, 800, 3};
    const auto entries = TrackMenus::monitorPicker(threeOutputs, std::nullopt, absent);
    // The waiting entry comes straight after "Don't Show" and before the divider; the outputs
    // follow in list order.
    EXPECT_EQ(texts(entries), (std::vector<std::string>{
                                  "Don\u2019t Show", "Projector \u2014 not connected", "---",
                                  "Screen 2 \u2014 DELL \u00b7 1920\u00d71080", "Screen 3 \u2014 LG \u00b7 3840\u00d72160",
                                  "This Computer \u2014 Full screen on this computer \u00b7 Esc to return"}));
    // Tags are what chooseMonitor takes back: "none", "waiting", or an output's id.
    EXPECT_EQ(entries[0].tag, QStringLiteral("none"));
    EXPECT_EQ(entries[1].tag, QStringLiteral("waiting"));
    EXPECT_EQ(entries[3].tag, threeOutputs[0].id());
    // monitorSelection gives the tag to show as selected. With nothing resolved but a saved key,
    // that is the waiting entry.
    EXPECT_EQ(TrackMenus::monitorSelection(std::nullopt, absent), QStringLiteral("waiting"));

    // Choosing the waiting entry again, or an output that has gone, changes nothing.
    EXPECT_EQ(TrackMenus::chooseMonitor(QStringLiteral("waiting"), threeOutputs).action, Action::none);
    // An id that matches no current output does nothing.
    EXPECT_EQ(TrackMenus::chooseMonitor(QStringLiteral("s-1-7-Gone"), threeOutputs).action, Action::none);
    EXPECT_EQ(TrackMenus::chooseMonitor(QStringLiteral("none"), threeOutputs).action, Action::unassign);
    const auto chosen = TrackMenus::chooseMonitor(threeOutputs[1].id(), threeOutputs);
    EXPECT_EQ(chosen.action, Action::assign);
    EXPECT_EQ(chosen.target->id(), threeOutputs[1].id());
}

TEST(MonitorPicker, ShownOrUnassignedHasNoWaitingEntry)
{
    // The saved key is that of the output that is shown, so nothing is waiting.
    const ScreenKey saved = threeOutputs[0].key;
    // A divider at position 1 means no waiting entry was put in.
    EXPECT_EQ(texts(TrackMenus::monitorPicker(threeOutputs, threeOutputs[0], saved)).at(1), "---");
    EXPECT_EQ(TrackMenus::monitorSelection(threeOutputs[0], saved), threeOutputs[0].id());
    EXPECT_EQ(texts(TrackMenus::monitorPicker(threeOutputs, std::nullopt, std::nullopt)).at(1), "---");
    EXPECT_EQ(TrackMenus::monitorSelection(std::nullopt, std::nullopt), QStringLiteral("none"));
    EXPECT_EQ(texts(TrackMenus::monitorPicker({}, std::nullopt, std::nullopt)),
              (std::vector<std::string>{"Don\u2019t Show", "---"}));
}

TEST(ExtraMonitorMenu, ListsEveryOtherOutputWithChecks)
{
    // The card is shown on DELL and also on the own screen.
    const auto entries = TrackMenus::extraMonitorMenu(threeOutputs, threeOutputs[0], {threeOutputs[2]});
    // The resolved output DELL is left out of the "Also show on:" list, which leaves LG and This
    // Computer.
    EXPECT_EQ(texts(entries), (std::vector<std::string>{
                                  "Show on All Monitors", "---", "Also show on:",
                                  "Screen 3 \u2014 LG \u00b7 3840\u00d72160",
                                  "This Computer \u2014 Full screen on this computer \u00b7 Esc to return"}));
    EXPECT_EQ(entries[0].action, Action::showOnAll);
    EXPECT_EQ(entries[2].action, Action::none) << "a plain text line";
    // checked mirrors membership in the extras list: LG is not in it, the own screen is.
    EXPECT_FALSE(entries[3].checked);
    EXPECT_TRUE(entries[4].checked);
    EXPECT_EQ(entries[4].action, Action::toggleExtra);

    // Six entries: the three header entries plus all three outputs, since none is excluded.
    EXPECT_EQ(TrackMenus::extraMonitorMenu(threeOutputs, std::nullopt, {}).size(), 6) << "all outputs when not shown";
    // With no outputs only the three header entries remain.
    EXPECT_EQ(texts(TrackMenus::extraMonitorMenu({}, std::nullopt, {})),
              (std::vector<std::string>{"Show on All Monitors", "---", "Also show on:"}));
}

} // namespace
