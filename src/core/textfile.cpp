// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/textfile.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace pelorix {

namespace {

[[noreturn]] void throwFileError(const char* what, const QString& path, const QString& system)
{
    throw Error(QStringLiteral("%1 \"%2\": %3")
                    .arg(QLatin1String(what), QDir::toNativeSeparators(path), system));
}

} // namespace

void writeTextFile(const QString& path, const QStringList& lines)
{
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    writeFileBytes(path, bytes);
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered: commit() ignores a failure of its own last flush and would put a cut file
    // in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throwFileError("Cannot create file", path, file.errorString());
    }
    // A write cut short (file size limit, full disk) reports its error on the next call.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString text = file.errorString();
            file.cancelWriting();
            throwFileError("Cannot write file", path, text);
        }
        written += n;
    }
    if (!file.commit()) {
        throwFileError("Cannot write file", path, file.errorString());
    }
}

QStringList readTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throwFileError("Cannot open file", path, file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throwFileError("Cannot read file", path, file.errorString());
    }
    QStringDecoder decoder(QStringConverter::System);
    const QString text = decoder.decode(bytes);

    QStringList lines;
    const qsizetype size = text.size();
    qsizetype start = 0;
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
