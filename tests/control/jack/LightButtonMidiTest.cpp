// A click on a light button of the Lights panel, heard through a real JACK server: the bytes
// of Note On (and, when chosen, of the Note Off 150 ms later) on the virtual source "Vantelo".
#include "JackMidiCapture.h"
#include "MIDIOut.h"
#include "QmlWindowFixture.h"

#include <QtQml/qqmlextensionplugin.h>

#include <array>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vantelo_ControlPlugin)

namespace {

constexpr char windowQml[] = R"(
import QtQuick
import QtQuick.Controls
import Vantelo.Control
ApplicationWindow {
    id: root
    required property QtObject testEngine
    width: 1000; height: 400; visible: true
    LightCuesPanel { x: 10; y: 10; width: 980; engine: root.testEngine }
}
)";

class LightButtonMidiTest : public QmlWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(capture.isOpen()) << "no JACK server answers";
        ASSERT_TRUE(capture.addInput("lights"));
        ASSERT_TRUE(midi.isReady());
        ASSERT_EQ(capture.connectSources("Vantelo", "lights"), 1);
        // A new connection carries messages only from a later period on: probe until one arrives.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                midi.send(std::array<unsigned char, 1>{0xF8});
                return QTest::qWaitFor([&] { return !capture.messages().empty(); }, 50);
            }, 30000));
        QTest::qWait(100);
        capture.clear();

        EngineServices services = fixture.services();
        services.midi = &midi;
        realEngine = std::make_unique<PlayerEngine>(services);
        engine = realEngine.get();
        open(windowQml);
    }

    // The window's bindings read the engine until the window is gone.
    void TearDown() override { window.reset(); }

    std::vector<std::string> heard() const
    {
        std::vector<std::string> texts;
        for (const auto &message : capture.messages())
            texts.push_back(message.hex());
        return texts;
    }

    JackMidiCapture capture{"panel-capture"};
    MIDIOut midi{std::vector{MidiSystem::jack}};
    std::unique_ptr<PlayerEngine> realEngine;
};

TEST_F(LightButtonMidiTest, AClickSendsTheButtonsNoteOnChannelOne)
{
    click(item(QStringLiteral("lightButton1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard().empty(); }, 30000));
    QTest::qWait(400); // time for a stray Note Off
    EXPECT_EQ(heard(), std::vector<std::string>{"90 3C 7F"});

    capture.clear();
    engine->setMidiSendNoteOff(true);
    engine->setLightNote(3, 72);
    click(item(QStringLiteral("lightButton3")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard().size() >= 2; }, 30000));
    EXPECT_EQ(heard(), (std::vector<std::string>{"90 48 7F", "80 48 00"}));
}

} // namespace
