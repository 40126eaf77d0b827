// The C++ helpers that the control window's QML imports from Vantelo.Control: the fade choices,
// the playback-time texts, the timeline's geometry and colours, the Lights panel's texts, the
// icons' glyphs, the save sheet's name rules and the brand mark's geometry, as singletons.
#pragma once

#include "FadeChoice.h"
#include "LightPalette.h"
#include "LightPanelFormat.h"
#include "PlaySlice.h"
#include "SessionNameRules.h"
#include "SymbolGlyphs.h"
#include "TimeFormat.h"
#include "TimelineMath.h"

#include <QColor>

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Each class here is a QML singleton that the engine builds through the inherited QObject
// constructor; its methods forward to the plain C++ namespace of the same name, converting between
// QML values and the C++ types.
class FadeChoiceQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FadeChoice)
    QML_SINGLETON
    Q_PROPERTY(QVariantList all READ allValues CONSTANT)

public:
    using QObject::QObject;

    // Copies FadeChoice::all() into a QVariantList so that QML reads the choices as a plain array
    // of numbers, in the menus' order; the property is CONSTANT, so bindings on it are never
    // re-evaluated.
    QVariantList allValues() const
    {
        QVariantList values;
        for (double seconds : FadeChoice::all())
            values << seconds;
        return values;
    }
    Q_INVOKABLE QString title(double seconds) const { return FadeChoice::title(seconds); }
    Q_INVOKABLE QString shortTitle(double seconds) const { return FadeChoice::shortTitle(seconds); }
};

// Two texts for one time in seconds, both from TimeFormat: the short string and the precise one.
class TimeFormatQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TimeFormat)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString string(double seconds) const { return TimeFormat::string(seconds); }
    Q_INVOKABLE QString precise(double seconds) const { return TimeFormat::precise(seconds); }
};

// Every method passes its numbers unchanged to TimelineMath, so QML and C++ place the timeline's
// times and scrolls with the same arithmetic.
class TimelineMathQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TimelineMath)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE double contentWidth(double visibleWidth, double zoom) const
    {
        return TimelineMath::contentWidth(visibleWidth, zoom);
    }
    Q_INVOKABLE double x(double seconds, double width, double duration) const
    {
        return TimelineMath::x(seconds, width, duration);
    }
    Q_INVOKABLE double time(double x, double width, double duration) const
    {
        return TimelineMath::time(x, width, duration);
    }
    Q_INVOKABLE double stripWidth(double width, double stripDuration, double showDuration) const
    {
        return TimelineMath::stripWidth(width, stripDuration, showDuration);
    }
    Q_INVOKABLE double centredScroll(double x, double visibleWidth, double contentWidth) const
    {
        return TimelineMath::centredScroll(x, visibleWidth, contentWidth);
    }
    Q_INVOKABLE double keptScroll(double scroll, double visibleWidth, double contentWidth) const
    {
        return TimelineMath::keptScroll(scroll, visibleWidth, contentWidth);
    }
};

class LightPaletteQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LightPalette)
    QML_SINGLETON

public:
    using QObject::QObject;

    // QML numbers arrive as double, and qint64(button) drops any fraction toward zero before
    // LightPalette sees it, so 2.7 is treated as button 2.
    Q_INVOKABLE int keptButton(double button) const { return int(LightPalette::keptButton(qint64(button))); }
    Q_INVOKABLE QColor color(double button) const { return LightPalette::color(qint64(button)); }
};

// nameFieldLength is a CONSTANT property, so a QML text field can bind its maximum length to it
// once.
class LightPanelFormatQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LightPanelFormat)
    QML_SINGLETON
    Q_PROPERTY(int nameFieldLength READ nameFieldLength CONSTANT)

public:
    using QObject::QObject;

    int nameFieldLength() const { return LightPanelFormat::nameFieldLength; }
    Q_INVOKABLE QString offsetLabel(double milliseconds) const { return LightPanelFormat::offsetLabel(milliseconds); }
    Q_INVOKABLE double stepped(double value, double delta, double lowest, double highest) const
    {
        return LightPanelFormat::stepped(value, delta, lowest, highest);
    }
    Q_INVOKABLE bool canStep(double value, double delta, double lowest, double highest) const
    {
        return LightPanelFormat::canStep(value, delta, lowest, highest);
    }
    Q_INVOKABLE QString keyLabel(int button) const { return LightPanelFormat::keyLabel(button); }
    // The button is an int, while the note is a QML number converted to qint64; LightPanelFormat
    // then clamps the note into 0…127, so a stored 200 shows as note 127.
    Q_INVOKABLE QString buttonTooltip(int button, double note) const
    {
        return LightPanelFormat::buttonTooltip(button, qint64(note));
    }
    Q_INVOKABLE QString noteLabel(double note) const { return LightPanelFormat::noteLabel(qint64(note)); }
};

// fontFamily is CONSTANT, yet its first read is what registers the icon font; glyph gives an empty
// string for an unknown name, so an unmatched icon shows no text.
class SymbolsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    using QObject::QObject;

    QString fontFamily() const { return SymbolGlyphs::fontFamily(); }
    Q_INVOKABLE QString glyph(const QString &symbol) const { return SymbolGlyphs::glyph(symbol); }
};

class SessionNameRulesQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionNameRules)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString cleaned(const QString &name) const { return SessionNameRules::cleaned(name); }
    Q_INVOKABLE bool reserved(const QString &name) const { return SessionNameRules::reserved(name); }
    // A JavaScript array of strings from QML arrives here as the QStringList of stored names.
    Q_INVOKABLE bool replacesStored(const QStringList &storedNames, const QString &name) const
    {
        return SessionNameRules::replacesStored(storedNames, name);
    }
    Q_INVOKABLE QString fileNameProblem(const QString &name) const { return SessionNameRules::fileNameProblem(name); }
};

class PlaySliceQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaySlice)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The slice's corners in a width by height rectangle at the origin, for a filled polyline
    // path, which closes itself. The first corner is not repeated at the end: Qt Quick's
    // hardware shape renderer fills nothing for a triangle closed that way (the slice with the
    // tip), while the software renderer draws it.
    Q_INVOKABLE QVariantList outline(double x0, double x1, double width, double height) const
    {
        QVariantList points;
        const QList<QPointF> corners = PlaySlice::outline(x0, x1, QRectF(0, 0, width, height));
        // Each QPointF becomes a QVariant, which QML reads as a point value with x and y.
        for (const QPointF &corner : corners)
            points << corner;
        return points;
    }
};
