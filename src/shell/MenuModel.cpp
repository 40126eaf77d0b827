/*
 * Keeps the menu bar as a tree of MenuEntry objects, each holding a Definition whose title,
 * enabled and checked callbacks refresh() reads into cached fields, emitting changed only when one
 * of them moved and then going on into the children. MenuModel's constructor builds the four menus
 * in their bar order and connects a set of engine change signals to refresh(), so every entry in
 * every menu is read again after any of them. trigger() reads the entry again before acting, so an
 * entry that became disabled since the last signal does nothing. Lookup by key and the shortcut
 * list both walk the tree depth first, parents before their children, in menu order.
 */
#include "MenuModel.h"

#include "Brand.h"
#include "FadeChoice.h"
#include "KeyboardMap.h"
#include "PlayerEngine.h"

namespace {

using Kind = MenuEntry::Kind;

// Wraps a constant title in the callback form that Definition expects; the text is captured by
// value, so the caller's string need not outlive the entry.
std::function<QString()> fixed(const QString &title)
{
    return [title] { return title; };
}

// Depth first, each entry before its own children, so the list follows the order in which the
// menus show them; a submenu that had a shortcut would be listed as well as its entries.
void collectShortcuts(const QList<MenuEntry *> &entries, QList<MenuEntry *> &into)
{
    for (MenuEntry *entry : entries) {
        if (!entry->shortcut().isEmpty())
            into << entry;
        collectShortcuts(entry->entries(), into);
    }
}

// The first match in depth-first order wins, so with a duplicated key the entry met earlier is
// returned; null only after the whole subtree has been searched.
MenuEntry *findIn(const QList<MenuEntry *> &entries, const QString &key)
{
    for (MenuEntry *entry : entries) {
        if (entry->key() == key)
            return entry;
        if (MenuEntry *found = findIn(entry->entries(), key))
            return found;
    }
    return nullptr;
}

} // namespace

// ---- MenuEntry ------------------------------------------------------------------------------

MenuEntry::MenuEntry(Definition definition, QObject *parent) : QObject(parent), m_definition(std::move(definition))
{
    // Reads the callbacks at once so the entry starts with its real title and states; nothing is
    // connected yet, so a changed signal emitted here reaches no one.
    refresh();
}

QString MenuEntry::kindName() const
{
    switch (m_definition.kind) {
    case Kind::action: return QStringLiteral("action");
    case Kind::toggle: return QStringLiteral("toggle");
    case Kind::choice: return QStringLiteral("choice");
    case Kind::separator: return QStringLiteral("separator");
    case Kind::menu: return QStringLiteral("menu");
    }
    // Reached only for a value outside the enum; every named kind returns above.
    return {};
}

QList<QObject *> MenuEntry::entryObjects() const
{
    // QML reads the children as plain QObject pointers, so the list is copied into that type.
    return {m_entries.begin(), m_entries.end()};
}

MenuEntry *MenuEntry::add(Definition definition)
{
    // The new entry is a QObject child of this one and is deleted with it.
    auto *entry = new MenuEntry(std::move(definition), this);
    m_entries << entry;
    return entry;
}

void MenuEntry::addSeparator()
{
    // With no title, enabled or checked callback, refresh() gives a separator an empty title,
    // enabled and unchecked.
    add({Kind::separator, {}, {}, {}, {}, {}, {}});
}

void MenuEntry::trigger()
{
    // Reads the state again first, so an enabled callback whose answer changed without one of the
    // connected signals firing still decides whether the action runs.
    refresh();
    if (m_enabled && m_definition.action)
        m_definition.action();
}

void MenuEntry::refresh()
{
    // Empty callbacks give the defaults: an empty title, enabled, unchecked.
    const QString title = m_definition.title ? m_definition.title() : QString();
    const bool enabled = m_definition.enabled ? m_definition.enabled() : true;
    const bool checked = m_definition.checked ? m_definition.checked() : false;
    // Only a real change emits, so QML bindings are not re-evaluated for every engine signal that
    // leaves this entry as it was.
    if (title != m_title || enabled != m_enabled || checked != m_checked) {
        m_title = title;
        m_enabled = enabled;
        m_checked = checked;
        emit changed();
    }
    // Children are read even when this entry did not change, since their callbacks read other
    // state.
    for (MenuEntry *entry : m_entries)
        entry->refresh();
}

// ---- MenuModel ------------------------------------------------------------------------------

MenuModel::MenuModel(PlayerEngine &engine, MenuActions actions, QObject *parent)
    : QObject(parent), m_engine(engine), m_actions(std::move(actions))
{
    // The call order is the order of the menus in the bar: application, File, Playback, Help.
    buildApplicationMenu();
    buildFileMenu();
    buildPlaybackMenu();
    buildHelpMenu();

    // The engine state the titles, checks and enabled states read.
    for (auto signal : {&PlayerEngine::canUndoCuesChanged, &PlayerEngine::canRedoCuesChanged,
                        &PlayerEngine::isPlayingChanged, &PlayerEngine::loopChanged,
                        &PlayerEngine::blackoutChanged, &PlayerEngine::screensLiveChanged,
                        &PlayerEngine::fadeSecondsChanged, &PlayerEngine::previewModeChanged})
        connect(&m_engine, signal, this, &MenuModel::refresh);
}

QList<QObject *> MenuModel::menuObjects() const
{
    // Copied into QObject pointers for the QML property, as in entryObjects().
    return {m_menus.begin(), m_menus.end()};
}

MenuEntry *MenuModel::find(const QString &key) const
{
    return findIn(m_menus, key);
}

QList<MenuEntry *> MenuModel::shortcutEntries() const
{
    QList<MenuEntry *> entries;
    // Walks all four menus in bar order, so the result follows the menus' order too.
    collectShortcuts(m_menus, entries);
    return entries;
}

QList<QObject *> MenuModel::shortcutEntryObjects() const
{
    // The same list as shortcutEntries(), recomputed on each read, in the form QML takes.
    const QList<MenuEntry *> entries = shortcutEntries();
    return {entries.begin(), entries.end()};
}

void MenuModel::refresh()
{
    // Each top-level menu refreshes its whole subtree.
    for (MenuEntry *menu : m_menus)
        menu->refresh();
}

MenuEntry *MenuModel::addMenu(const QString &key, const QString &title)
{
    // Top-level menus have no parent entry: the model owns them as QObject children, and their
    // titles never change.
    auto *menu = new MenuEntry({Kind::menu, key, {}, fixed(title), {}, {}, {}}, this);
    m_menus << menu;
    return menu;
}

void MenuModel::buildApplicationMenu()
{
    // These actions capture this to reach m_actions; the entries are children of the model and are
    // deleted with it.
    MenuEntry *menu = addMenu(QStringLiteral("app"), QStringLiteral("Vantelo"));
    menu->add({Kind::action, QStringLiteral("app.about"), {}, fixed(QStringLiteral("About Vantelo")), {}, {},
               [this] { m_actions.showAbout(); }});
    menu->add({Kind::action, QStringLiteral("app.checkForUpdates"), {}, fixed(QStringLiteral("Check for Updates…")),
               {}, {}, [this] { m_actions.checkForUpdates(true); }});
    menu->add({Kind::action, QStringLiteral("app.support"), {}, fixed(QStringLiteral("Support Vantelo…")), {}, {},
               [this] { m_actions.openUrl(Brand::supportURL()); }});
    menu->addSeparator();
    menu->add({Kind::action, QStringLiteral("app.quit"), QStringLiteral("Ctrl+Q"), fixed(QStringLiteral("Quit Vantelo")),
               {}, {}, [this] { m_actions.quit(); }});
}

void MenuModel::buildFileMenu()
{
    MenuEntry *menu = addMenu(QStringLiteral("file"), QStringLiteral("File"));
    PlayerEngine &engine = m_engine;
    menu->add({Kind::action, QStringLiteral("file.new"), QStringLiteral("Ctrl+N"), fixed(QStringLiteral("New Session")),
               {}, {}, [&engine] { engine.newSession(); }});
    menu->addSeparator();
    menu->add({Kind::action, QStringLiteral("file.addVideos"), QStringLiteral("Ctrl+O"),
               fixed(QStringLiteral("Add Videos…")), {}, {}, [&engine] { engine.chooseVideos(); }});
    menu->addSeparator();
    menu->add({Kind::action, QStringLiteral("file.save"), QStringLiteral("Ctrl+S"), fixed(QStringLiteral("Save Session")),
               {}, {}, [&engine] { engine.saveCurrentOrAsk(); }});
    menu->add({Kind::action, QStringLiteral("file.saveAs"), QStringLiteral("Ctrl+Shift+S"),
               fixed(QStringLiteral("Save Session As…")), {}, {}, [&engine] { engine.setShowSaveAsSheet(true); }});
    menu->addSeparator();
    menu->add({Kind::action, QStringLiteral("file.import"), QStringLiteral("Ctrl+Shift+O"),
               fixed(QStringLiteral("Import Session…")), {}, {}, [&engine] { engine.importSession(); }});
    menu->add({Kind::action, QStringLiteral("file.export"), QStringLiteral("Ctrl+Shift+E"),
               fixed(QStringLiteral("Export Session…")), {}, {}, [&engine] { engine.exportSession(); }});
}

void MenuModel::buildPlaybackMenu()
{
    MenuEntry *menu = addMenu(QStringLiteral("playback"), QStringLiteral("Playback"));
    PlayerEngine &engine = m_engine;

    // The enabled state follows the cue history alone, so an enabled item may act on the text.
    menu->add({Kind::action, QStringLiteral("playback.undo"), {}, fixed(QStringLiteral("Undo Cue Change   (Ctrl+Z)")),
               [&engine] { return engine.canUndoCues(); }, {}, [this] {
                   // When the focused text has typing to undo, the command goes to the text
                   // instead of the cue history; false asks for undo.
                   if (m_actions.isEditingText())
                       m_actions.undoText(false);
                   else
                       m_engine.undoCues();
               }});
    menu->add({Kind::action, QStringLiteral("playback.redo"), {},
               fixed(QStringLiteral("Redo Cue Change   (Ctrl+Shift+Z)")), [&engine] { return engine.canRedoCues(); },
               {}, [this] {
                   // Same choice as undo, with true asking for redo.
                   if (m_actions.isEditingText())
                       m_actions.undoText(true);
                   else
                       m_engine.redoCues();
               }});
    menu->addSeparator();
    // The title is a callback rather than fixed text: isPlayingChanged is one of the connected
    // signals, so each refresh switches it between Play and Pause.
    menu->add({Kind::action, QStringLiteral("playback.playPause"), {},
               [&engine] { return engine.isPlaying() ? QStringLiteral("Pause   (Space)") : QStringLiteral("Play   (Space)"); },
               {}, {}, [&engine] { engine.togglePlay(); }});
    menu->add({Kind::action, QStringLiteral("playback.stop"), QStringLiteral("Ctrl+."), fixed(QStringLiteral("Stop")),
               {}, {}, [&engine] { engine.stop(); }});
    menu->addSeparator();
    menu->add({Kind::action, QStringLiteral("playback.goToStart"), QStringLiteral("Ctrl+Left"),
               fixed(QStringLiteral("Go to Start")), {}, {}, [&engine] { engine.seekTo(0); }});
    // Steps relative to the current time: at 12 s, Back asks for 7 s and Forward for 17 s.
    menu->add({Kind::action, QStringLiteral("playback.back"), {}, fixed(QStringLiteral("Back 5 s   (←)")), {}, {},
               [&engine] { engine.seekTo(engine.currentTime() - 5); }});
    menu->add({Kind::action, QStringLiteral("playback.forward"), {}, fixed(QStringLiteral("Forward 5 s   (→)")), {}, {},
               [&engine] { engine.seekTo(engine.currentTime() + 5); }});
    menu->addSeparator();
    // A toggle's check mark reads loop() and its action flips it; loopChanged triggers the refresh
    // that moves the check.
    menu->add({Kind::toggle, QStringLiteral("playback.loop"), QStringLiteral("Ctrl+L"), fixed(QStringLiteral("Loop")),
               {}, [&engine] { return engine.loop(); }, [&engine] { engine.setLoop(!engine.loop()); }});
    menu->add({Kind::toggle, QStringLiteral("playback.blackout"), {}, fixed(QStringLiteral("Black Out Screens   (B)")),
               {}, [&engine] { return engine.blackout(); }, [&engine] { engine.setBlackout(!engine.blackout()); }});
    menu->addSeparator();
    // Each press takes one KeyboardMap step from the current zoom, in or out.
    menu->add({Kind::action, QStringLiteral("playback.zoomIn"), QStringLiteral("Ctrl+="),
               fixed(QStringLiteral("Zoom In Timeline   (+)")), {}, {},
               [&engine] { engine.setTimelineZoom(KeyboardMap::zoomedIn(engine.timelineZoom())); }});
    menu->add({Kind::action, QStringLiteral("playback.zoomOut"), QStringLiteral("Ctrl+-"),
               fixed(QStringLiteral("Zoom Out Timeline   (\u2212)")), {}, {},
               [&engine] { engine.setTimelineZoom(KeyboardMap::zoomedOut(engine.timelineZoom())); }});
    menu->addSeparator();
    menu->add({Kind::toggle, QStringLiteral("playback.screensLive"), QStringLiteral("Ctrl+Return"),
               fixed(QStringLiteral("Screens Live")), {}, [&engine] { return engine.screensLive(); },
               [&engine] { engine.setScreensLive(!engine.screensLive()); }});
    // A submenu with no action: triggering it does nothing, and only its choices act.
    MenuEntry *fade = menu->add({Kind::menu, QStringLiteral("playback.fadeTime"), {}, fixed(QStringLiteral("Fade Time")),
                                 {}, {}, {}});
    for (double seconds : FadeChoice::all()) {
        // The key is built from the number, so 0.5 gives "playback.fade.0.5"; the check compares
        // the engine's value exactly with the listed double, so a fade time not in
        // FadeChoice::all() leaves every choice unchecked.
        fade->add({Kind::choice, QStringLiteral("playback.fade.") + QString::number(seconds), {},
                   fixed(FadeChoice::title(seconds)), {}, [&engine, seconds] { return engine.fadeSeconds() == seconds; },
                   [&engine, seconds] { engine.setFadeSeconds(seconds); }});
    }
    menu->addSeparator();
    // Toggles preview mode; previewModeChanged is connected, so the check follows changes made
    // elsewhere.
    menu->add({Kind::toggle, QStringLiteral("playback.preview"), {}, fixed(QStringLiteral("Preview Without Monitors")),
               {}, [&engine] { return engine.previewMode(); }, [&engine] { engine.setPreviewMode(!engine.previewMode()); }});
    menu->add({Kind::action, QStringLiteral("playback.identify"), QStringLiteral("Ctrl+I"),
               fixed(QStringLiteral("Identify Monitors")), {}, {}, [&engine] { engine.identifyScreens(); }});
}

void MenuModel::buildHelpMenu()
{
    MenuEntry *menu = addMenu(QStringLiteral("help"), QStringLiteral("Help"));
    // The same command as app.support under a key of its own, so find() reaches each entry
    // separately.
    menu->add({Kind::action, QStringLiteral("help.support"), {}, fixed(QStringLiteral("Support Vantelo…")), {}, {},
               [this] { m_actions.openUrl(Brand::supportURL()); }});
    menu->addSeparator();
    menu->add({Kind::action, QStringLiteral("help.website"), {}, fixed(QStringLiteral("Vantelo Website")), {}, {},
               [this] { m_actions.openUrl(Brand::websiteURL()); }});
    menu->add({Kind::action, QStringLiteral("help.contact"), {}, fixed(QStringLiteral("Contact Support…")), {}, {},
               [this] { m_actions.openUrl(Brand::contactURL()); }});
}
