// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pelorix {

/// Writes lines in the system encoding, each ended by CR LF, replacing the file whole or not at
/// all and flushed to the disk (these files are the user's own); throws Error with the system's
/// text when the file cannot be written.
void writeTextFile(const QString& path, const QStringList& lines);

/// Reads a text file in the system encoding as lines: a line ends at LF or CR LF, a lone CR is
/// dropped, a last line without line end counts, a final line end adds no empty line. Throws
/// Error with the system's text when the file cannot be read.
QStringList readTextLines(const QString& path);

} // namespace pelorix
