// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartfiles.h"

#include "core/error.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

namespace pelorix {

namespace {

[[noreturn]] void throwFileError(const char* what, const QString& path, const QString& system)
{
    throw Error(QStringLiteral("%1 \"%2\": %3")
                    .arg(QLatin1String(what), QDir::toNativeSeparators(path), system));
}

} // namespace

QString withSuffix(const QString& name, const QString& suffix)
{
    const QString dotted = QLatin1Char('.') + suffix;
    if (name.endsWith(dotted, Qt::CaseInsensitive)) {
        return name;
    }
    return name + dotted;
}

QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        throw Error(writer.errorString());
    }
    return bytes;
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so a failing last write shows here and not as a cut file after commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throwFileError("Cannot create file", path, file.errorString());
    }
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

} // namespace pelorix
