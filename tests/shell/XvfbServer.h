// A virtual X display for tests that run the built program: Xvfb on a display number it picks
// itself (-displayfd), stopped when the object goes.
#pragma once

#include "ProgramScheduling.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class XvfbServer {
public:
    // One X screen per size ("1280x720x24").
    explicit XvfbServer(const QStringList &screenSizes)
    {
        // -noreset: by default the server resets when its last client leaves and refuses
        // connections meanwhile, which a program starting right then (or probing the display
        // first) runs into.
        QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp")};
        for (qsizetype i = 0; i < screenSizes.size(); ++i)
            arguments << QStringLiteral("-screen") << QString::number(i) << screenSizes.at(i);
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments(arguments);
        // The programs under test draw through it: it is as much a part of their timing.
        ProgramScheduling::raise(m_process);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(30000))
            number += m_process.readAllStandardOutput();
        number = number.trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }

    ~XvfbServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // Empty when the server did not come up.
    const QString &display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
