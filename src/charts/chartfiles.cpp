// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartfiles.h"

#include "core/error.h"

#include <QBuffer>
#include <QImageWriter>

namespace pelorix {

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

} // namespace pelorix
