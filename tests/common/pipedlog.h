// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorix {

/// A log that arrives through a pipe (a FIFO at path): its reading runs until the test ends the
/// pipe or the PipedLog goes.
class PipedLog {
public:
    PipedLog(const QString& path, const QByteArray& content)
        : m_path(path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (mkfifo(name.constData(), 0600) != 0) {
            return;
        }
        // Read and write: the reader's open does not wait, and the end comes with our close.
        m_fd = ::open(name.constData(), O_RDWR);
        // The content is written at once, so the pipe must have room for all of it.
        if (m_fd >= 0 && content.size() > 65536
            && ::fcntl(m_fd, F_SETPIPE_SZ, int(content.size())) < content.size()) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0
            && ::write(m_fd, content.constData(), size_t(content.size())) != content.size()) {
            end();
        }
    }
    ~PipedLog() { end(); }
    PipedLog(const PipedLog&) = delete;
    PipedLog& operator=(const PipedLog&) = delete;
    bool isValid() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // Ends the log once the import has read what was written: closed before the reader has
    // opened the pipe, the content would be dropped and the reader's open would wait forever.
    void end()
    {
        if (m_fd < 0) {
            return;
        }
        int unread = 0;
        for (int i = 0; i < 30000 && ioctl(m_fd, FIONREAD, &unread) == 0 && unread > 0; ++i) {
            usleep(1000);
        }
        ::close(m_fd);
        m_fd = -1;
    }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace pelorix
