// The menu bar as data: menus of entries whose titles, check marks and enabled states follow the
// engine. The window's QML draws it and its shortcuts trigger it; tests read it without QML.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class PlayerEngine;

class MenuEntry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString shortcut READ shortcut CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool checkable READ checkable CONSTANT)
    Q_PROPERTY(bool checked READ checked NOTIFY changed)
    Q_PROPERTY(QList<QObject *> entries READ entryObjects CONSTANT)

public:
    // toggle: an on/off item; choice: one option of a picker submenu; menu: a menu or submenu.
    enum class Kind { action, toggle, choice, separator, menu };

    struct Definition {
        Kind kind = Kind::action;
        QString key;
        QString shortcut; // key sequence text, "Ctrl+Shift+S"; empty when none
        std::function<QString()> title;
        std::function<bool()> enabled; // empty: always
        std::function<bool()> checked; // toggles and choices
        std::function<void()> action;
    };

    MenuEntry(Definition definition, QObject *parent);

    const QString &key() const { return m_definition.key; }
    Kind kind() const { return m_definition.kind; }
    QString kindName() const;
    const QString &title() const { return m_title; }
    const QString &shortcut() const { return m_definition.shortcut; }
    bool enabled() const { return m_enabled; }
    bool checkable() const { return m_definition.kind == Kind::toggle || m_definition.kind == Kind::choice; }
    bool checked() const { return m_checked; }
    const QList<MenuEntry *> &entries() const { return m_entries; }
    QList<QObject *> entryObjects() const;

    MenuEntry *add(Definition definition);
    void addSeparator();

    // Runs the entry's action when it is enabled.
    Q_INVOKABLE void trigger();
    // Reads its state again, and that of its entries.
    void refresh();

signals:
    void changed();

private:
    Definition m_definition;
    QString m_title;
    bool m_enabled = true;
    bool m_checked = false;
    QList<MenuEntry *> m_entries;
};

// What the menus do besides calling the engine; the application passes the real ones.
struct MenuActions {
    std::function<bool()> isEditingText;            // the focused text has typing to undo
    std::function<void(bool redo)> undoText;        // undo or redo in the focused text
    std::function<void(const QUrl &)> openUrl;
    std::function<void(bool userInitiated)> checkForUpdates;
    std::function<void()> showAbout;
    std::function<void()> quit;
};

class MenuModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> menus READ menuObjects CONSTANT)
    Q_PROPERTY(QList<QObject *> shortcutEntries READ shortcutEntryObjects CONSTANT)

public:
    MenuModel(PlayerEngine &engine, MenuActions actions, QObject *parent = nullptr);

    const QList<MenuEntry *> &menus() const { return m_menus; }
    QList<QObject *> menuObjects() const;
    // The entry with that key at any depth; null when there is none.
    MenuEntry *find(const QString &key) const;
    // Every entry that has a keyboard shortcut, in menu order.
    QList<MenuEntry *> shortcutEntries() const;
    QList<QObject *> shortcutEntryObjects() const;

    void refresh();

    // Told by the menu bar's QML while one of its menus is open.
    Q_INVOKABLE void setMenuOpen(bool open) { emit menuOpenChanged(open); }

signals:
    void menuOpenChanged(bool open);

private:
    MenuEntry *addMenu(const QString &key, const QString &title);
    void buildApplicationMenu();
    void buildFileMenu();
    void buildPlaybackMenu();
    void buildHelpMenu();

    PlayerEngine &m_engine;
    MenuActions m_actions;
    QList<MenuEntry *> m_menus;
};
