// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pelorix {

/// The bytes of a log as the import reads them. A pipe is opened without waiting for its
/// writer and waited on in short steps, and a file is read a slice at a time, so a cancel is
/// heard within a fraction of a second however slowly the source delivers.
class LogSource {
public:
    /// Opens path for reading; throws Error with the system's text when it cannot. cancel,
    /// when given, is watched by every read.
    LogSource(const QString& path, const std::atomic<bool>* cancel);
    ~LogSource();
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

    /// The size of a file; 0 for a pipe, whose size is not known beforehand.
    std::int64_t size() const { return m_size; }
    /// Reads at most n bytes into to and answers how many came; 0 at the end. Throws
    /// ImportCancelled once cancel is set, Error with the system's text when reading fails.
    std::size_t read(char* to, std::size_t n);
    /// Goes back to the first byte. A pipe gives again the bytes it gave, from a file of
    /// their own; throws Error when that file could not be kept.
    void rewind();

private:
    std::size_t readWaiting(char* to, std::size_t n);
    void keep(const char* bytes, std::size_t n);

    QString m_path;
    const std::atomic<bool>* m_cancel;
    int m_fd = -1;
    bool m_waits = false; // a pipe, socket or device: wait for its bytes in short steps
    std::int64_t m_size = 0;
    // What a pipe gave, so that rewind can give it again: on disk, since a pipe may deliver a
    // log of any size. Unnamed, so no one else can open it and nothing is left behind.
    int m_kept = -1;
    int m_keptError = 0; // why it could not be made or written
    std::int64_t m_keptSize = 0;
    std::int64_t m_replayAt = -1; // the next kept byte to give again; -1: none
};

} // namespace pelorix
