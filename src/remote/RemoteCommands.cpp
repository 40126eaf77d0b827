/*
 * Maps the command named by parameter a onto engine calls. Numeric arguments are parsed with
 * RemoteNumber, so a malformed or out-of-range value leaves the engine untouched.
 */
#include "RemoteCommands.h"

#include "LightButtons.h"
#include "PlayerEngine.h"
#include "RemoteNumber.h"

namespace RemoteCommands {

void perform(PlayerEngine *engine, const QHash<QString, QString> &parameters)
{
    if (!engine)
        return;
    const QString command = parameters.value(QStringLiteral("a"));
    auto decimal = [&](const char *name) { return RemoteNumber::decimal(parameters.value(QLatin1String(name))); };
    auto integer = [&](const char *name) { return RemoteNumber::integer(parameters.value(QLatin1String(name))); };

    if (command == QLatin1String("toggle")) {
        engine->togglePlay();
    } else if (command == QLatin1String("play")) {
        // Unlike toggle, a repeated play reaches the engine only while it is not playing.
        if (!engine->isPlaying())
            engine->play();
    } else if (command == QLatin1String("pause")) {
        engine->pause();
    } else if (command == QLatin1String("stop")) {
        engine->stop();
    } else if (command == QLatin1String("seek")) {
        if (const std::optional<double> t = decimal("t"))
            engine->seekTo(*t);
    } else if (command == QLatin1String("skip")) {
        if (const std::optional<double> d = decimal("d"))
            engine->seekTo(engine->currentTime() + *d);
    } else if (command == QLatin1String("live")) {
        // live and blackout flip the current setting instead of setting a value, so two identical
        // requests cancel each other out.
        engine->setScreensLive(!engine->screensLive());
    } else if (command == QLatin1String("blackout")) {
        engine->setBlackout(!engine->blackout());
    } else if (command == QLatin1String("light")) {
        const std::optional<qint64> b = integer("b");
        // Buttons are numbered from 1: values from 1 to LightButtons::count are accepted, and 0 is
        // not.
        if (b && *b >= 1 && *b <= LightButtons::count)
            engine->fireLight(int(*b));
    } else if (command == QLatin1String("next")) {
        engine->nextItem();
    } else if (command == QLatin1String("prev")) {
        engine->previousItem();
    } else if (command == QLatin1String("item")) {
        // Checked before it narrows to the engine's int: 2^32 must not become item 0.
        const std::optional<qint64> i = integer("i");
        if (i && *i >= 0 && *i < engine->tracks().size())
            engine->playItem(int(*i), true);
    } else if (command == QLatin1String("load")) {
        const QString name = parameters.value(QStringLiteral("name"));
        // A missing or empty name loads nothing.
        if (!name.isEmpty())
            engine->loadSession(name);
    }
}

} // namespace RemoteCommands
