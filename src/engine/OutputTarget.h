// One place where a video can be shown: an external monitor, a preview window standing in for
// a monitor, or this computer's own screen. Targets are identified (and compared) by id() only.
#pragma once

#include "ScreenKey.h"

#include <QMetaType>
#include <QRect>
#include <QString>

struct OutputTarget {
    Q_GADGET
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString shortTitle MEMBER shortTitle)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QRect frame MEMBER frame)
    Q_PROPERTY(bool isPreview MEMBER isPreview)
    Q_PROPERTY(bool isMain MEMBER isMain)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(qint64 index READ index)

public:
    ScreenKey key;      // what sessions store for this place
    QString shortTitle; // "Screen 2", "Window 1", "This Computer"
    QString detail;
    QRect frame;        // Qt global screen coordinates (top-left origin), device-independent pixels
    bool isPreview = false;
    bool isMain = false;

    // "p" or "s", then "-" displayID "-" index "-" name: "s-5-0-DELL", "s-1--1-Built-in".
    QString id() const;
    QString name() const { return key.name; }
    qint64 index() const { return key.index; }

    friend bool operator==(const OutputTarget &a, const OutputTarget &b) { return a.id() == b.id(); }
};

Q_DECLARE_METATYPE(OutputTarget)
