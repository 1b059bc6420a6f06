// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/logsource.h"

#include "core/fileerrors.h"
#include "workbook/logimport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorix {

namespace {

// Small enough that a share delivering a hundred kilobytes a second still hears a cancel
// within a second; large enough that the calls cost nothing beside the copying.
constexpr std::size_t sliceBytes = std::size_t(64) << 10;
// How long one wait for a pipe's bytes lasts before the cancel is looked at again.
constexpr int waitMilliseconds = 100;

QString systemText(int error) { return qt_error_string(error); }

// A file in the temporary folder that has no name, readable and writable by its descriptor
// alone; -1 with errno set when none can be made.
int unnamedFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
        return fd;
    }
    // A file system without unnamed files: a private one, unlinked at once.
    QByteArray name = folder + "/pelorix-pipe-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(name.constData());
    }
    return named;
}

} // namespace

LogSource::LogSource(const QString& path, const std::atomic<bool>* cancel)
    : m_path(path)
    , m_cancel(cancel)
{
    // Without O_NONBLOCK, opening a pipe waits until a writer opens it, and nothing could
    // stop that wait.
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        throw fileError(FileStep::Open, path, systemText(errno));
    }
    struct stat info { };
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        ::close(m_fd);
        throw fileError(FileStep::Open, path, systemText(error));
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(m_fd);
        // Worded as Qt's file reading words it everywhere else in the program.
        throw fileError(FileStep::Open, path, QStringLiteral("file to open is a directory"));
    }
    m_waits = !S_ISREG(info.st_mode);
    m_size = S_ISREG(info.st_mode) ? std::int64_t(info.st_size) : 0;
    if (m_waits) {
        m_kept = unnamedFile();
        m_keptError = m_kept < 0 ? errno : 0;
    }
}

LogSource::~LogSource()
{
    ::close(m_fd);
    if (m_kept >= 0) {
        ::close(m_kept);
    }
}

std::size_t LogSource::read(char* to, std::size_t n)
{
    n = std::min(n, sliceBytes);
    if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
        throw ImportCancelled {};
    }
    if (m_replayAt >= m_keptSize) {
        m_replayAt = -1; // all given again: on with the pipe, kept as it comes
    }
    if (m_replayAt >= 0) {
        const auto k = std::size_t(std::min(std::int64_t(n), m_keptSize - m_replayAt));
        const ssize_t got = ::pread(m_kept, to, k, m_replayAt);
        if (got <= 0) {
            throw fileError(FileStep::Read, m_path, systemText(got < 0 ? errno : EIO));
        }
        m_replayAt += got;
        return std::size_t(got);
    }
    const std::size_t got = readWaiting(to, n);
    if (m_waits) {
        keep(to, got);
    }
    return got;
}

std::size_t LogSource::readWaiting(char* to, std::size_t n)
{
    for (;;) {
        if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
            throw ImportCancelled {};
        }
        if (m_waits) {
            // A pipe with no writer yet reports nothing; one whose writer has gone reports
            // the end, which the read then gives.
            pollfd ready { m_fd, POLLIN, 0 };
            const int count = ::poll(&ready, 1, waitMilliseconds);
            if (count < 0 && errno != EINTR) {
                throw fileError(FileStep::Read, m_path, systemText(errno));
            }
            if (count <= 0) {
                continue;
            }
        }
        const ssize_t got = ::read(m_fd, to, n);
        if (got >= 0) {
            return std::size_t(got);
        }
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            throw fileError(FileStep::Read, m_path, systemText(errno));
        }
    }
}

void LogSource::keep(const char* bytes, std::size_t n)
{
    while (m_kept >= 0 && n > 0) {
        const ssize_t put = ::pwrite(m_kept, bytes, n, m_keptSize);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A full disk ends only the chance to read the pipe again, not this reading.
            m_keptError = put < 0 ? errno : ENOSPC;
            ::close(m_kept);
            m_kept = -1;
            return;
        }
        bytes += put;
        n -= std::size_t(put);
        m_keptSize += put;
    }
}

void LogSource::rewind()
{
    if (!m_waits) {
        if (::lseek(m_fd, 0, SEEK_SET) != 0) {
            throw fileError(FileStep::Read, m_path, systemText(errno));
        }
        return;
    }
    if (m_kept < 0) {
        throw fileError(FileStep::Read, m_path, systemText(m_keptError));
    }
    m_replayAt = 0;
}

} // namespace pelorix
