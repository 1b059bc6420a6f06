// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/odsbook.h"

#include "core/error.h"
#include "xlsread/bookarchive.h"
#include "xlsread/cellvalues.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pelorix {

namespace {

void refuseEncrypted(BookArchive& archive)
{
    archive.read(QStringLiteral("META-INF/manifest.xml"), [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement
                && xml.name() == u"encryption-data") {
                throw Error(protectedBookReason());
            }
        }
    });
}

// The shown text of a string cell, read through the cell's end: its paragraphs, with their
// spaces and tabs.
QString shownText(QXmlStreamReader& xml)
{
    QString shown;
    int paragraphs = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"p") {
            xml.skipCurrentElement();
            continue;
        }
        if (paragraphs++ > 0) {
            shown += QLatin1Char('\n');
        }
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::Characters) {
                shown += xml.text();
            } else if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"s") {
                    const int n = std::max(1, xmlAttribute(xml.attributes(), "c").toInt());
                    shown += QString(std::min(n, 1024), QLatin1Char(' '));
                } else if (xml.name() == u"tab") {
                    shown += QLatin1Char('\t');
                } else if (xml.name() == u"line-break") {
                    shown += QLatin1Char('\n');
                }
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"p") {
                break;
            }
        }
    }
    return shown;
}

// The cell the reader stands on, read through its end: its text by its value type (empty for
// a cell without one) and the columns it repeats over.
struct OdsCell {
    std::string text;
    std::uint64_t repeat = 1;
};

OdsCell readCell(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes a = xml.attributes();
    OdsCell cell;
    cell.repeat = std::max(1u, xmlAttribute(a, "number-columns-repeated").toUInt());
    const QStringView type = xmlAttribute(a, "value-type");
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        cell.text = shortestNumber(xmlAttribute(a, "value"));
    } else if (type == u"boolean") {
        const std::string value = xmlAttribute(a, "boolean-value").toUtf8().toStdString();
        cell.text = booleanText(value).value_or(value);
    } else if (type == u"date") {
        const std::string value = xmlAttribute(a, "date-value").toUtf8().toStdString();
        cell.text = isoDateText(value).value_or(value);
    } else if (type == u"time") {
        const std::string value = xmlAttribute(a, "time-value").toUtf8().toStdString();
        cell.text = isoDurationText(value).value_or(value);
    }
    const QString shown = shownText(xml);
    if (type == u"string") {
        cell.text = shown.toStdString();
    }
    return cell;
}

// The cells of the table row the reader stands on that hold something, by column.
std::vector<std::pair<std::uint32_t, std::string>> readRow(QXmlStreamReader& xml)
{
    std::vector<std::pair<std::uint32_t, std::string>> cells;
    std::uint64_t column = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
            xml.skipCurrentElement();
            continue;
        }
        const OdsCell cell = readCell(xml);
        if (!cell.text.empty()) {
            if (column + cell.repeat > ZipBookReader::maxColumns) {
                throw Error(oversizedSheetReason());
            }
            for (std::uint64_t k = 0; k < cell.repeat; ++k) {
                cells.emplace_back(std::uint32_t(column + k), cell.text);
            }
        }
        column += cell.repeat;
        if (column > ZipBookReader::maxColumns) {
            break;
        }
    }
    return cells;
}

} // namespace

void readOdsBook(BookArchive& archive, ZipBookReader& book)
{
    refuseEncrypted(archive);
    // Repeated rows and cells are written out as often as they repeat, up to the limits of
    // the stream; a repeat of empty ones only moves on.
    constexpr std::uint64_t maxCells = 64u << 20;
    std::uint64_t cellCount = 0;
    const bool found = archive.read(QStringLiteral("content.xml"), [&](QXmlStreamReader& xml) {
        int tables = 0;
        // Counted wide: repeats that sum past 2^32 must not wrap round onto the heading.
        std::uint64_t row = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == u"table" && xml.namespaceUri().endsWith(u":table:1.0")) {
                if (++tables > 1) {
                    return; // only the first worksheet
                }
                continue;
            }
            if (tables != 1 || xml.name() != u"table-row") {
                continue;
            }
            const std::uint64_t rowRepeat
                = std::max(1u, xmlAttribute(xml.attributes(), "number-rows-repeated").toUInt());
            const auto rowCells = readRow(xml);
            if (!rowCells.empty()) {
                if (row + rowRepeat > ZipBookReader::maxRows) {
                    throw Error(oversizedSheetReason());
                }
                for (std::uint64_t k = 0; k < rowRepeat; ++k) {
                    cellCount += rowCells.size();
                    if (cellCount > maxCells) {
                        throw Error(oversizedBookReason());
                    }
                    for (const auto& [c, text] : rowCells) {
                        book.add(std::uint32_t(row + k), c, text);
                    }
                }
            }
            row += rowRepeat;
        }
    });
    if (!found) {
        throw Error(notABookReason());
    }
}

} // namespace pelorix
