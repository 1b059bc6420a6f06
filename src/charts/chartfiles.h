// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pelorix {

/// The chosen file name with "." + suffix appended, unless it already ends in it (any case).
QString withSuffix(const QString& name, const QString& suffix);

/// A picture in an image format Qt writes ("BMP", "PNG"); throws Error when it cannot.
QByteArray encodeImage(const QImage& image, const char* format);

} // namespace pelorix
