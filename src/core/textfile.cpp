// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/textfile.h"

#include "core/fileerrors.h"
#include "core/wholefilewriter.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace pelorix {

// Stores lists of lines as text in the system encoding and reads them back. Writing gathers all
// the bytes first and hands them to writeWholeFile in one piece; reading loads and decodes the
// whole file before cutting it at each LF.
void writeTextFile(const QString& path, const QStringList& lines)
{
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    writeWholeFile(path, bytes, Durability::Flushed);
}

QStringList readTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileError(FileStep::Open, path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so without this check a failed read would pass for a
    // shorter file.
    if (file.error() != QFileDevice::NoError) {
        throw fileError(FileStep::Read, path, file.errorString());
    }
    QStringDecoder decoder(QStringConverter::System);
    const QString text = decoder.decode(bytes);

    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
    // After "a", LF the start equals size and the loop ends with one line; a second LF would add
    // an empty one.
    while (start < size) {
        const qsizetype lf = text.indexOf(u'\n', start);
        const qsizetype end = lf < 0 ? size : lf;
        QString line = text.mid(start, end - start);
        line.remove(u'\r');
        lines.append(line);
        if (lf < 0) {
            break;
        }
        start = lf + 1;
    }
    return lines;
}

} // namespace pelorix
