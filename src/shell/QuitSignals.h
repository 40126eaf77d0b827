// SIGTERM, SIGINT and SIGHUP turned into a Qt signal on the main thread, so that a terminal or a
// service manager ends the program through the same quit step as the Quit command. The signal
// handler only writes a byte into a socket pair; everything else runs in the event loop.
// catchEarly() installs the handler before any slow start-up step: a signal that arrives before
// the event loop runs waits in the socket pair and is delivered as soon as it does.
#pragma once

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers and the socket pair if nothing has yet; false when it cannot.
    static bool catchEarly();

    // Takes the handlers over (installing them when catchEarly() has not); the previous ones
    // come back when the object is destroyed.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // Once per signal received; the number is the signal's.
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
