// One saved show or playlist. Keeps what it was given: nothing is sorted or normalised here.
#pragma once

#include "Assignment.h"
#include "LightCue.h"
#include "ScreenKey.h"
#include "TextCompare.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Equality compares the name and light button names through TextCompare::same and every other
// field with ==.
struct Session {
    // The only constructor besides decoding: version 1, playlist fields absent.
    Session(QString name_, QList<Assignment> assignments_, bool loop_,
            std::optional<QList<LightCue>> cues_, std::optional<QStringList> lightButtons_,
            std::optional<QList<qint64>> lightNotes_)
        : name(std::move(name_)), assignments(std::move(assignments_)), loop(loop_),
          cues(std::move(cues_)), lightButtons(std::move(lightButtons_)),
          lightNotes(std::move(lightNotes_))
    {
    }

    // Not a constructor parameter; decoding sets it after construction.
    qint64 version = 1;
    QString name;
    QList<Assignment> assignments;
    bool loop = false;
    // Each optional list tells absent from empty: the writer leaves absent fields out but writes
    // an empty list as [].
    std::optional<QList<LightCue>> cues;
    std::optional<QStringList> lightButtons;
    std::optional<QList<qint64>> lightNotes;
    // Playlist fields are absent after construction and set only by assignment.
    std::optional<bool> playlist;
    std::optional<QList<ScreenKey>> playlistScreens;
    std::optional<bool> autoAdvance;

    friend bool operator==(const Session &a, const Session &b)
    {
        // An absent playlist or autoAdvance differs from false.
        return a.version == b.version && TextCompare::same(a.name, b.name)
            && a.assignments == b.assignments && a.loop == b.loop && a.cues == b.cues
            && sameTexts(a.lightButtons, b.lightButtons) && a.lightNotes == b.lightNotes
            && a.playlist == b.playlist && a.playlistScreens == b.playlistScreens
            && a.autoAdvance == b.autoAdvance;
    }

private:
    // Absent equals only absent; two present lists need the same length and the same text in each
    // pair of entries.
    static bool sameTexts(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
    {
        if (a.has_value() != b.has_value())
            return false;
        if (!a)
            return true;
        if (a->size() != b->size())
            return false;
        for (qsizetype i = 0; i < a->size(); ++i) {
            if (!TextCompare::same(a->at(i), b->at(i)))
                return false;
        }
        return true;
    }
};
