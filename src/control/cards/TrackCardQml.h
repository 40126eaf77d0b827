// What the track cards, the playlist panels and the list rows compute, for their QML: the
// texts, the menus and the playlist rules, over the values the QML reads from the engine and
// the track (passed in, so that every binding follows the properties it names).
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class TrackCardQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardLogic)
    QML_SINGLETON

public:
    using QObject::QObject;

    // `resolved` and the elements of `targets` and `extraResolved` are OutputTarget values as
    // the engine publishes them; anything else counts as no output.
    Q_INVOKABLE QString info(double duration, const QVariant &resolved, bool hasTarget, const QString &targetName) const;
    // Empty when there is nothing to warn about.
    Q_INVOKABLE QString aspectWarning(QSize videoSize, const QVariant &resolved) const;
    Q_INVOKABLE QString badge(const QVariant &resolved, int extraCount, bool live) const;
    Q_INVOKABLE double previewAspect(const QVariant &resolved) const;

    // Entries as maps: text, action ("confirmRemove", "remove", "unassign", "assign", "reveal",
    // "showOnAll", "toggleExtra" or "" for dividers and plain lines), divider, target, tag,
    // checked.
    Q_INVOKABLE QVariantList contextMenu(bool isPlaylist, bool simpleMode, const QVariantList &targets) const;
    Q_INVOKABLE QVariantList monitorPicker(const QVariantList &targets, const QVariant &resolved, bool hasTarget,
                                           const QString &targetName) const;
    Q_INVOKABLE QString monitorSelection(const QVariant &resolved, bool hasTarget) const;
    Q_INVOKABLE QVariantMap chooseMonitor(const QString &tag, const QVariantList &targets) const;
    Q_INVOKABLE QVariantList extraMonitorMenu(const QVariantList &targets, const QVariant &resolved,
                                              const QVariantList &extraResolved) const;

    // Whether the playlist plays on `target`: one of `playlistScreens` (the engine's maps of
    // screen keys) is its key, all five fields equal.
    Q_INVOKABLE bool playsOn(const QVariantList &playlistScreens, const QVariant &target) const;

    Q_INVOKABLE bool nextEnabled(int playlistIndex, int trackCount, bool loop) const;
    // {action: "none" | "play" | "playItem", autoplay: bool}
    Q_INVOKABLE QVariantMap clickOnItem(bool isPlaylist, int position, int playlistIndex, bool isPlaying,
                                        bool screensLive) const;
};
