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

/// Replaces the file at path by bytes, whole or not at all; throws Error with the system's
/// text when it cannot.
void writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace pelorix
