// The "--midi-selftest" mode: sends two notes from a fresh MIDIOut, listens to its virtual source
// through a second client and prints what arrived. Runs without any window.
#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace MIDISelfTest {

// Prints its lines on standard output and returns the exit status: 0 passed, 1 failed.
int run();

// One message as upper-case hex pairs joined by blanks: "90 3C 7F".
QString hexText(std::span<const unsigned char> bytes);

// ["a", "b \"quoted\""]: each text quoted and escaped, joined by ", ".
QString listText(const QStringList &texts);

// Both Note Ons came back and no Note Off of the first note did.
bool passed(const QStringList &received);

} // namespace MIDISelfTest
