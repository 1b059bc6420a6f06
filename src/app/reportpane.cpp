// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reportpane.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace pelorix {

// Fills a fixed page with the file's name, size and folder. Name and folder are escaped, as "&" or
// "<" in them would be read as markup. The size uses powers of 1000 in the C locale: 12500000
// bytes read "12.50 MB".
QString largeReportPage(const QString& path, qint64 bytes)
{
    const QFileInfo file(path);
    const QString size = QLocale::c().formattedDataSize(bytes, 2, QLocale::DataSizeSIFormat);
    return QStringLiteral("<html><body style=\"font-family: Arial, sans-serif\">"
                          "<h3>%1</h3>"
                          "<p>The report is %2, too large to show here.</p>"
                          "<p>It is saved in %3</p>"
                          "<p>\"Show HTML in Browser\" opens it in your web browser.</p>"
                          "</body></html>")
        .arg(file.fileName().toHtmlEscaped(), size,
            QDir::toNativeSeparators(file.absolutePath()).toHtmlEscaped());
}

} // namespace pelorix
