#include "OutputQml.h"

#include "FrameHubSink.h"
#include "TimeFormat.h"

#include <QQmlEngine>
#include <QtQml>

#include <mutex>

namespace {

// The playback-time texts for QML: TimeFormat.string(seconds) and TimeFormat.precise(seconds).
class TimeFormatQml : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QString string(double seconds) const { return TimeFormat::string(seconds); }
    Q_INVOKABLE QString precise(double seconds) const { return TimeFormat::precise(seconds); }
};

// The files live in the import path Qt always searches, so `import Vantelo.Output` needs no
// extra import path in any engine.
constexpr char moduleFolder[] = "qrc:/qt-project.org/imports/Vantelo/Output/";

} // namespace

namespace OutputQml {

void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<FrameHubSink>("Vantelo.Output", 1, 0, "FrameHubSink");
        qmlRegisterSingletonType<TimeFormatQml>("Vantelo.Output", 1, 0, "TimeFormat",
                                                [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                    return new TimeFormatQml;
                                                });
    });
}

std::shared_ptr<QQmlEngine> makeEngine()
{
    registerTypes();
    return std::make_shared<QQmlEngine>();
}

QUrl outputViewUrl()
{
    return QUrl(QString::fromLatin1(moduleFolder) + QStringLiteral("OutputView.qml"));
}

} // namespace OutputQml

#include "OutputQml.moc"
