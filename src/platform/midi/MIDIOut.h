// The program's MIDI output: a virtual source "Vantelo" that lighting programs subscribe to, and
// the output "Vantelo Out" connected to the one destination the operator chose by name.
#pragma once

#include "MidiPort.h"
#include "MidiSystem.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class MidiOutputClient;

struct MidiDestination
{
    unsigned index = 0; // in the system's current order
    QString systemName; // as RtMidi reports it, unique while the port exists
    QString displayName;
};

class MIDIOut final : public QObject, public MidiPort
{
    Q_OBJECT

public:
    explicit MIDIOut(QObject *parent = nullptr);
    // Uses the first of these systems that accepts the client and its virtual source.
    explicit MIDIOut(const std::vector<MidiSystem> &systems, QObject *parent = nullptr);
    ~MIDIOut() override;

    bool isReady() const override;
    // The system the output runs on; absent when it is not ready.
    std::optional<MidiSystem> system() const;

    std::optional<QString> destinationName() const override;
    void setDestinationName(const std::optional<QString> &name) override;

    void press(quint8 note, quint8 channel, bool sendNoteOff) override;
    QStringList destinationNames() const override;

    // One message to the virtual source and, when set and present, to the chosen destination.
    void send(std::span<const unsigned char> bytes);

    // The first destination whose display name equals the name under canonical equivalence.
    std::optional<MidiDestination> destination(const QString &name) const;

private:
    bool open(MidiSystem system);
    void sendToDestination(std::span<const unsigned char> bytes);
    bool connectToDestination();
    void closeOutput();

    std::vector<MidiSystem> m_systems;
    std::optional<MidiSystem> m_system;
    std::unique_ptr<MidiOutputClient> m_source;
    // Also the lister of destinations, so a lookup at every send opens no new client.
    std::unique_ptr<MidiOutputClient> m_output;
    QString m_connectedTo; // system name of the destination m_output is connected to
    std::optional<QString> m_destinationName;
};
