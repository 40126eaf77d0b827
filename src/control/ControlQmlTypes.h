// The C++ helpers that the control window's QML imports from Vantelo.Control: the fade choices
// and the playback-time texts, as singletons.
#pragma once

#include "FadeChoice.h"
#include "TimeFormat.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Registered as the QML singleton FadeChoice; it forwards to the FadeChoice functions and adds
// nothing of its own.
class FadeChoiceQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FadeChoice)
    QML_SINGLETON
    Q_PROPERTY(QVariantList all READ allValues CONSTANT)

public:
    using QObject::QObject;

    // Copies FadeChoice::all() into a QVariantList of numbers that QML can iterate; the property
    // is CONSTANT, so QML never waits for a change signal on it.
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

// Registered as the QML singleton TimeFormat; both calls pass the seconds straight through to
// TimeFormat.
class TimeFormatQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TimeFormat)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString string(double seconds) const { return TimeFormat::string(seconds); }
    Q_INVOKABLE QString precise(double seconds) const { return TimeFormat::precise(seconds); }
};
