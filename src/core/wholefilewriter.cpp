// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/wholefilewriter.h"

#include "core/fileerrors.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio> // renameat2
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <utility>
#endif

namespace pelorix {

// Where the bytes go until they replace the old file.
class WholeFileTarget {
public:
    virtual ~WholeFileTarget() = default;
    virtual bool open(QString& error) = 0;
    virtual bool write(const char* data, qsizetype size, QString& error) = 0;
    virtual bool commit(QString& error) = 0;
    virtual void cancel() = 0;
};

namespace {

// Flushes to the disk on commit, then renames over the old file.
class SavedFile final : public WholeFileTarget {
public:
    explicit SavedFile(const QString& path)
        : m_file(path)
    {
    }

    // Unbuffered: commit() ignores a failure of its own last flush and would put a cut file
    // in place of the old one.
    bool open(QString& error) override
    {
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return true;
        }
        error = m_file.errorString();
        return false;
    }

    bool write(const char* data, qsizetype size, QString& error) override
    {
        // A write cut short (file size limit, full disk) reports its error on the next call.
        qsizetype done = 0;
        while (done < size) {
            const qint64 n = m_file.write(data + done, size - done);
            if (n <= 0) {
                error = m_file.errorString();
                return false;
            }
            done += n;
        }
        return true;
    }

    bool commit(QString& error) override
    {
        if (m_file.commit()) {
            return true;
        }
        error = m_file.errorString();
        return false;
    }

    void cancel() override { m_file.cancelWriting(); }

private:
    QSaveFile m_file;
};

#ifdef Q_OS_UNIX

// Whether a write may go through link, which stands in a folder: the program resolves links
// itself (a temporary file beside the target, then a rename), so the kernel's own rule never
// sees the link and is applied here. Another user's link in a folder others can write may
// have been planted there to make this user's write replace a file of theirs.
bool mayFollow(const struct stat& link, const struct stat& folder)
{
    if (link.st_uid == ::geteuid()) {
        return true;
    }
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    // In a sticky folder only a name's owner and the folder's owner can change it.
    return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid == link.st_uid;
}

// The file a write to path reaches, through the links that may be followed; throws the error
// naming the first that may not.
QString followedLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // As many links as the kernel follows; a longer chain is left to the open to report.
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat link { };
        if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            break;
        }
        const QString folder = QFileInfo(current).absolutePath();
        struct stat dir { };
        if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 || !mayFollow(link, dir)) {
            throw foreignLinkError(current);
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size()) {
            break;
        }
        target.truncate(n);
        current = QDir::cleanPath(QDir(folder).absoluteFilePath(QFile::decodeName(target)));
    }
    return current;
}

#endif

#ifdef Q_OS_LINUX

QString systemText(int code) { return qt_error_string(code); }

// An unnamed file in the target's folder (O_TMPFILE), linked into place only when complete;
// no flush to the disk. The old file is held open across the rename, so the rename does not
// free its blocks; closing it on a thread of its own does.
class UnnamedFile final : public WholeFileTarget {
public:
    // path is the file itself, not a link to it.
    explicit UnnamedFile(const QString& path)
        : m_target(QFile::encodeName(path))
        , m_folder(QFile::encodeName(QFileInfo(path).absolutePath()))
    {
    }
    ~UnnamedFile() override { cancel(); }

    // False with error empty when the folder's file system has no unnamed files.
    bool open(QString& error) override
    {
        struct stat old { };
        if (::stat(m_target.constData(), &old) == 0 && S_ISDIR(old.st_mode)) {
            error = systemText(EISDIR);
            return false;
        }
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            return true;
        }
        const int code = errno;
        if (code != EOPNOTSUPP && code != EISDIR && code != EINVAL) {
            error = systemText(code);
        }
        return false;
    }

    bool write(const char* data, qsizetype size, QString& error) override
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, std::size_t(size));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = systemText(errno);
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }

    bool commit(QString& error) override
    {
        struct stat old { };
        int held = -1;
        if (::stat(m_target.constData(), &old) == 0) {
            // The new file keeps the old one's permissions, as QSaveFile does.
            ::fchmod(m_fd, old.st_mode & 07777);
            held = ::open(m_target.constData(), O_PATH | O_CLOEXEC);
        }
        const QByteArray name = link();
        if (name.isEmpty()) {
            error = systemText(errno);
            release(held);
            return false;
        }
        // Over an old file the two names are exchanged rather than the new one renamed over
        // it: ext4 writes out the blocks of a file renamed over another before the rename
        // returns (tens of milliseconds for a large report), not those of an exchange. The
        // old file then has the new one's name, which is removed.
        if (held >= 0
            && ::renameat2(
                   AT_FDCWD, name.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE)
                == 0) {
            ::unlink(name.constData());
        } else if (::rename(name.constData(), m_target.constData()) != 0) {
            error = systemText(errno);
            ::unlink(name.constData());
            release(held);
            return false;
        }
        const int fd = std::exchange(m_fd, -1);
        const bool closed = ::close(fd) == 0;
        if (!closed) {
            error = systemText(errno);
        }
        release(held);
        return closed;
    }

    void cancel() override
    {
        if (m_fd >= 0) {
            ::close(std::exchange(m_fd, -1));
        }
    }

private:
    // Gives the unnamed file a name of its own beside the target, for the rename; empty with
    // errno set when it cannot.
    QByteArray link() const
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name
                = m_target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
                == 0) {
                return name;
            }
            // Without /proc the descriptor itself is linked, which some systems allow.
            if (errno == ENOENT
                && ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
                return name;
            }
            if (errno != EEXIST) {
                return {};
            }
        }
        return {};
    }

    static void release(int held)
    {
        if (held < 0) {
            return;
        }
        try {
            std::thread([held] { ::close(held); }).detach();
        } catch (const std::system_error&) {
            ::close(held);
        }
    }

    QByteArray m_target;
    QByteArray m_folder;
    int m_fd = -1;
};

#endif

} // namespace

WholeFileWriter::WholeFileWriter(const QString& path, Durability durability)
    : m_path(path)
    , m_durability(durability)
{
}

WholeFileWriter::~WholeFileWriter() { cancel(); }

bool WholeFileWriter::open()
{
    m_error.clear();
#ifdef Q_OS_UNIX
    const QString target = followedLinks(m_path);
#else
    const QString& target = m_path;
#endif
#ifdef Q_OS_LINUX
    if (m_durability == Durability::Regenerated) {
        m_target = std::make_unique<UnnamedFile>(target);
        if (m_target->open(m_error)) {
            return true;
        }
        m_target.reset();
        if (!m_error.isEmpty()) {
            return false;
        }
        // A file system without unnamed files still gets a whole file, only a slower one.
    }
#else
    static_cast<void>(m_durability);
#endif
    m_target = std::make_unique<SavedFile>(target);
    if (m_target->open(m_error)) {
        return true;
    }
    m_target.reset();
    return false;
}

void WholeFileWriter::write(const char* data, qsizetype size)
{
    if (!m_target) {
        fail(m_error);
    }
    if (!m_target->write(data, size, m_error)) {
        fail(m_error);
    }
}

void WholeFileWriter::commit()
{
    if (!m_target) {
        fail(m_error);
    }
    const bool done = m_target->commit(m_error);
    m_target.reset();
    if (!done) {
        throw fileError(FileStep::Write, m_path, m_error);
    }
}

void WholeFileWriter::cancel()
{
    if (m_target) {
        m_target->cancel();
        m_target.reset();
    }
}

QString WholeFileWriter::errorString() const { return m_error; }

void WholeFileWriter::fail(const QString& systemText)
{
    cancel();
    throw fileError(FileStep::Write, m_path, systemText);
}

void writeWholeFile(const QString& path, QByteArrayView bytes, Durability durability)
{
    WholeFileWriter file(path, durability);
    if (!file.open()) {
        throw fileError(FileStep::Create, path, file.errorString());
    }
    file.write(bytes);
    file.commit();
}

void ignoreFileSizeSignal()
{
#ifdef Q_OS_UNIX
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace pelorix
