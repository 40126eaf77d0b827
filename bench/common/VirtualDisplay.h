// A virtual X display of a benchmark's own: Xvfb on the first display number from `first` that
// nobody uses, and a connection to it; both end with the object.
#pragma once

#include "ChildProgram.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

#include <X11/Xlib.h>

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    ~VirtualDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Whether the server came up within 10 s; `name()` says where it was tried.
    bool start(int first, int last, const QString &screen)
    {
        for (int number = first; number < last; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            break;
        }
        m_server.process.setProgram(QStringLiteral("Xvfb"));
        m_server.process.setArguments({m_name, QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-screen"), QStringLiteral("0"), screen});
        m_server.process.setStandardOutputFile(QProcess::nullDevice());
        m_server.process.setStandardErrorFile(QProcess::nullDevice());
        m_server.process.start();
        for (int attempt = 0; attempt < 100 && !m_display; ++attempt) {
            QThread::msleep(100);
            m_display = XOpenDisplay(m_name.toLatin1().constData());
        }
        return m_display != nullptr;
    }

    const QString &name() const { return m_name; }
    Display *display() const { return m_display; }

private:
    ChildProgram m_server; // Xvfb, ended once the connection is closed
    QString m_name;
    Display *m_display = nullptr;
};
