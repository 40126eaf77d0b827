// The program's MIDI output: a virtual source "Vantelo" that lighting programs subscribe to, and
// the output "Vantelo Out" connected to the one destination the operator chose by name. Every
// message leaves on the output's own sending thread (MidiSender), in one order: presses, Note
// Offs and scheduled notes never cut into each other, and scheduled notes leave at their moments
// of the players' clock without waiting for the main thread.
#pragma once

#include "MidiPort.h"
#include "MidiSystem.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class MidiOutputClient;
class MidiSender;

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

    // The destination is looked up when the name is set and again at quiet moments of the
    // sending thread, after sends and every 0.5 s (so the name is followed across renames and
    // returns), never in the way of a send.
    std::optional<QString> destinationName() const override;
    void setDestinationName(const std::optional<QString> &name) override;

    void press(quint8 note, quint8 channel, bool sendNoteOff) override;
    QStringList destinationNames() const override;

    void schedule(std::vector<ScheduledNotes> entries) override;
    std::vector<quint64> cancelSchedule() override;
    std::vector<quint64> takeSent() override;
    void setSentHandler(std::function<void()> handler) override;

    // One message to the virtual source and, when connected, to the chosen destination; it
    // leaves on the sending thread after everything handed over before it.
    void send(std::span<const unsigned char> bytes);

    // The first destination whose display name equals the name under canonical equivalence.
    std::optional<MidiDestination> destination(const QString &name) const;

private:
    bool open(MidiSystem system);
    MidiOutputClient *lister() const;

    // On the sending thread only.
    void write(std::span<const unsigned char> bytes);
    void followDestination();
    void leaveDestination();
    void closeLeftOutput(bool now);
    void keepFollowing();

    std::vector<MidiSystem> m_systems;
    std::optional<MidiSystem> m_system;
    std::optional<QString> m_destinationName;
    // Lists destinations for the caller's thread; opened on first use.
    mutable std::unique_ptr<MidiOutputClient> m_lister;

    // Used only on the sending thread once it runs.
    std::unique_ptr<MidiOutputClient> m_source;
    std::unique_ptr<MidiOutputClient> m_output; // also its lister when following the name
    // The output a change of destination left, still connected so that what went through it
    // reaches the old destination; closed once that has been carried, and then the next
    // change's output. Null when the system gave no second client: a change closes in place.
    std::unique_ptr<MidiOutputClient> m_spare;
    std::optional<std::chrono::steady_clock::time_point> m_leftAt; // while m_spare is connected
    std::optional<QString> m_followedName;
    QString m_connectedTo; // system name of the destination m_output is connected to
    bool m_following = false; // the sender's upkeep runs followDestination()

    // Last: it stops, and its pending jobs are dropped, before the clients above go.
    std::unique_ptr<MidiSender> m_sender;
};
