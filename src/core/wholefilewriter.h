// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

namespace pelorix {

/// What a replaced file may cost: every file we own is written whole or not at all; the
/// user's own work also waits for the disk.
enum class Durability {
    /// The user's own work, which nothing can make again: settings, themes, Options.ini,
    /// autowidth.dat, the user's mimeapps.list and our desktop entry, a saved sheet. The new
    /// bytes reach the disk before they replace the old file, so after a crash or a power cut
    /// one of the two is there, whole.
    Flushed,
    /// Files the program makes again from the user's data: the report, chart exports. Put in
    /// place only when complete, without waiting for the disk; the old file's space is
    /// given back on a background thread.
    Regenerated,
};

class WholeFileTarget;

/// The one writer of whole files: the old file stays as it was until commit() puts the new
/// one in its place; a writer cancelled or destroyed before commit leaves no trace.
class WholeFileWriter {
public:
    WholeFileWriter(const QString& path, Durability durability);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    /// Starts the new file beside the old one; false, with errorString(), when it cannot. A
    /// symbolic link is followed only where the kernel's protected-symlinks rule would follow
    /// it: a link of the user's own, or one in a folder nobody else can write (or, sticky, of
    /// the folder's owner); another is refused with an Error naming the link.
    bool open();
    /// Appends bytes; throws Error "Cannot write file ..." with the system's text and drops
    /// the new file.
    void write(const char* data, qsizetype size);
    void write(QByteArrayView bytes) { write(bytes.data(), bytes.size()); }
    /// Puts the new file in place of the old; throws Error "Cannot write file ..." with the
    /// system's text when it cannot, leaving the old file.
    void commit();
    /// Drops what was written; the old file stays.
    void cancel();

    /// The system's text of the last failure.
    QString errorString() const;
    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(const QString& systemText);

    QString m_path;
    Durability m_durability;
    std::unique_ptr<WholeFileTarget> m_target;
    QString m_error;
};

/// Writes bytes as the whole of path; throws Error "Cannot create file ..." or "Cannot write
/// file ..." with the system's text, and the old file stays.
void writeWholeFile(const QString& path, QByteArrayView bytes, Durability durability);

/// Makes a write past the file-size limit (ulimit -f) fail with "File too large", as a full
/// disk does, in place of the signal that ends the process with every open sheet. Each
/// program calls it once at start.
void ignoreFileSizeSignal();

} // namespace pelorix
