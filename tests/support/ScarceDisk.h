// A folder whose writes run out of room, as on a full disk. Where the test process may (as root,
// with one thread) it gets a small tmpfs of its own, mounted in a private mount namespace so that
// nothing outside the process sees it, and leaveRoom() fills that file system: writes fail with
// ENOSPC. Elsewhere leaveRoom() limits the size of every file the process writes
// (RLIMIT_FSIZE, with SIGXFSZ ignored): writes past the limit fail with EFBIG. Both undo
// themselves when the object goes.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class ScarceDisk {
public:
    // `folder` is created when missing and, where possible, becomes a small file system.
    explicit ScarceDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = privateMountNamespace()
            && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=1m,nr_inodes=4096,mode=0755")
                == 0;
        std::cout << "[ scarce disk ] " << (m_mounted ? "a 1 MB tmpfs, filled up" : "RLIMIT_FSIZE") << "\n";
    }

    ~ScarceDisk()
    {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
            std::signal(SIGXFSZ, m_previousHandler);
        }
        if (m_filler >= 0)
            ::close(m_filler);
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    ScarceDisk(const ScarceDisk &) = delete;
    ScarceDisk &operator=(const ScarceDisk &) = delete;

    bool isFileSystem() const { return m_mounted; }

    // From now on, about `bytes` more fit: the file system is filled up to that (in whole pages),
    // or no file may grow beyond that size.
    void leaveRoom(qint64 bytes)
    {
        if (m_mounted) {
            fillUpTo(bytes);
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        struct rlimit limit = m_previousLimit;
        limit.rlim_cur = rlim_t(bytes);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_limited = true;
    }

private:
    static bool privateMountNamespace()
    {
        static const bool entered = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    void fillUpTo(qint64 room)
    {
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/filler"));
        m_filler = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(m_filler, 0);
        const QByteArray page(4096, 'x');
        qint64 size = 0;
        for (;;) {
            const ssize_t written = ::write(m_filler, page.constData(), size_t(page.size()));
            if (written <= 0) {
                ASSERT_EQ(errno, ENOSPC);
                break;
            }
            size += written;
        }
        const qint64 freed = (room + 4095) / 4096 * 4096;
        ASSERT_EQ(::ftruncate(m_filler, size - freed), 0);
    }

    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    int m_filler = -1;
    struct rlimit m_previousLimit {};
    void (*m_previousHandler)(int) = SIG_DFL;
};
