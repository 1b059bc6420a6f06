// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/zipbookreader.h"

#include "core/error.h"

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace pelorix {

namespace {

const QString damaged = QStringLiteral("is damaged and cannot be read");
const QString notABook = QStringLiteral("is not a readable XLSX or ODS workbook");
const QString passwordProtected = QStringLiteral("is password protected");

QString tooLarge() { return QStringLiteral("unpacks to far more than a workbook holds"); }

// One part of the archive, read through a count of every byte unpacked from the workbook, so
// that a part claiming a small size cannot unpack without end.
class CappedPart : public QIODevice {
public:
    CappedPart(QuaZipFile& file, std::int64_t& unpacked)
        : m_file(file)
        , m_unpacked(unpacked)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool overLimit() const { return m_overLimit; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 n = m_file.read(data, size);
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        m_unpacked += n;
        m_partUnpacked += n;
        if (m_unpacked > ZipBookReader::maxUnpackedBytes
            || (m_partUnpacked > (std::int64_t(64) << 20)
                && m_partUnpacked
                    > ZipBookReader::maxRatio * std::max<qint64>(m_file.csize(), 1))) {
            m_overLimit = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QuaZipFile& m_file;
    std::int64_t& m_unpacked;
    std::int64_t m_partUnpacked = 0;
    bool m_overLimit = false;
    bool m_failed = false;
};

// An attribute by its local name, whatever prefix the writer gave it.
QStringView attr(const QXmlStreamAttributes& attributes, const char* local)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == QLatin1StringView(local)) {
            return a.value();
        }
    }
    return {};
}

// A0 -> column 0, row 0; answers false for a reference that is not one.
bool parseReference(QStringView ref, std::uint32_t& row, std::uint32_t& column)
{
    qsizetype i = 0;
    std::uint64_t c = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + std::uint64_t(ref[i].toUpper().unicode() - u'A' + 1);
        if (c > 1u << 20) {
            return false;
        }
        ++i;
    }
    std::uint64_t r = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
        r = r * 10 + std::uint64_t(ref[i].unicode() - u'0');
        if (r > 0x7fffffffu) {
            return false;
        }
        ++i;
    }
    if (c == 0 || r == 0 || i != ref.size() || digits == i) {
        return false;
    }
    row = std::uint32_t(r - 1);
    column = std::uint32_t(c - 1);
    return true;
}

// A number as its shortest text that reads back as the same double.
std::string shortestNumber(QStringView text)
{
    const std::string s = text.trimmed().toString().toStdString();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        return s;
    }
    char buf[32];
    const auto [out, ec2] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec2;
    return std::string(buf, out);
}

} // namespace

// The archive and the parts the readers take from it.
class BookParts {
public:
    BookParts(const QString& path, ZipBookReader& book)
        : m_zip(path)
        , m_book(book)
    {
        if (!m_zip.open(QuaZip::mdUnzip)) {
            throw Error(damaged);
        }
        m_zip.setFileNameCodec("UTF-8");
    }

    bool has(const QString& name) { return m_zip.setCurrentFile(name); }

    // Runs parse over the XML of a part; false when the part is not there.
    template <class Parse> bool read(const QString& name, Parse&& parse)
    {
        if (!m_zip.setCurrentFile(name)) {
            return false;
        }
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(file.getZipError() == UNZ_PARAMERROR ? damaged : passwordProtected);
        }
        CappedPart part(file, m_unpacked);
        QXmlStreamReader xml(&part);
        parse(xml);
        if (part.overLimit()) {
            throw Error(tooLarge());
        }
        if (xml.hasError() || part.failed() || file.getZipError() != UNZ_OK) {
            throw Error(damaged);
        }
        return true;
    }

    void readXlsx();
    void readOds();

private:
    QuaZip m_zip;
    ZipBookReader& m_book;
    std::int64_t m_unpacked = 0;
};

void BookParts::readXlsx()
{
    // The first sheet of the workbook, found through its relationship.
    QString firstId;
    read(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                firstId = attr(xml.attributes(), "id").toString();
                return;
            }
        }
    });
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!firstId.isEmpty()) {
        read(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                if (xml.readNext() == QXmlStreamReader::StartElement
                    && xml.name() == u"Relationship" && attr(xml.attributes(), "Id") == firstId) {
                    const QString target = attr(xml.attributes(), "Target").toString();
                    sheetPart = target.startsWith(QLatin1Char('/'))
                        ? target.mid(1)
                        : QStringLiteral("xl/") + target;
                    return;
                }
            }
        });
    }

    std::vector<std::string> shared;
    read(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& xml) {
        QString current;
        int phonetic = 0;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"si") {
                    current.clear();
                } else if (xml.name() == u"rPh") {
                    ++phonetic;
                } else if (xml.name() == u"t" && phonetic == 0) {
                    current += xml.readElementText();
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"si") {
                    shared.push_back(current.toStdString());
                } else if (xml.name() == u"rPh") {
                    --phonetic;
                }
                break;
            default:
                break;
            }
        }
    });

    const bool found = read(sheetPart, [&](QXmlStreamReader& xml) {
        std::uint32_t row = 0;
        std::uint32_t nextColumn = 0;
        bool inRow = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == u"row") {
                const QString r = attr(xml.attributes(), "r").toString();
                bool ok = false;
                const std::uint32_t n = r.toUInt(&ok);
                row = ok && n > 0 ? n - 1 : (inRow ? row + 1 : 0);
                inRow = true;
                nextColumn = 0;
                continue;
            }
            if (xml.name() != u"c") {
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString type = attr(attributes, "t").toString();
            std::uint32_t r = row;
            std::uint32_t c = nextColumn;
            const QStringView ref = attr(attributes, "r");
            if (!ref.isEmpty() && !parseReference(ref, r, c)) {
                xml.raiseError(QStringLiteral("bad reference"));
                return;
            }
            nextColumn = c + 1;
            QString value;
            QString inlineText;
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"t") {
                            inlineText += xml.readElementText();
                        } else if (xml.name() == u"r") {
                            while (xml.readNextStartElement()) {
                                if (xml.name() == u"t") {
                                    inlineText += xml.readElementText();
                                } else {
                                    xml.skipCurrentElement();
                                }
                            }
                        } else {
                            xml.skipCurrentElement();
                        }
                    }
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (!hasValue) {
                continue;
            }
            if (type == u"s") {
                bool ok = false;
                const std::size_t index = value.trimmed().toULongLong(&ok);
                if (!ok || index >= shared.size()) {
                    xml.raiseError(QStringLiteral("bad shared string"));
                    return;
                }
                m_book.add(r, c, shared[index]);
            } else if (type == u"inlineStr") {
                m_book.add(r, c, inlineText.toStdString());
            } else if (type == u"b") {
                m_book.add(r, c, value.trimmed() == u"1" ? "TRUE" : "FALSE");
            } else if (type == u"str" || type == u"e" || type == u"d") {
                m_book.add(r, c, value.toStdString());
            } else {
                m_book.add(r, c, shortestNumber(value));
            }
        }
    });
    if (!found) {
        throw Error(notABook);
    }
}

void BookParts::readOds()
{
    read(QStringLiteral("META-INF/manifest.xml"), [&](QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement
                && xml.name() == u"encryption-data") {
                throw Error(passwordProtected);
            }
        }
    });
    // Repeated rows and cells are written out as often as they repeat, up to the limits of
    // the stream; a repeat of empty ones only moves on.
    constexpr std::uint64_t maxCells = 64u << 20;
    std::uint64_t cellCount = 0;
    const bool found = read(QStringLiteral("content.xml"), [&](QXmlStreamReader& xml) {
        int tables = 0;
        std::uint32_t row = 0;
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
            const std::uint32_t rowRepeat
                = std::max(1u, attr(xml.attributes(), "number-rows-repeated").toUInt());
            std::vector<std::pair<std::uint32_t, std::string>> rowCells;
            std::uint32_t column = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
                    xml.skipCurrentElement();
                    continue;
                }
                const QXmlStreamAttributes a = xml.attributes();
                const std::uint32_t repeat
                    = std::max(1u, attr(a, "number-columns-repeated").toUInt());
                const QStringView type = attr(a, "value-type");
                std::string text;
                bool has = true;
                if (type == u"float" || type == u"percentage" || type == u"currency") {
                    text = shortestNumber(attr(a, "value"));
                } else if (type == u"boolean") {
                    text = attr(a, "boolean-value") == u"true" ? "TRUE" : "FALSE";
                } else if (type == u"date") {
                    text = attr(a, "date-value").toString().toStdString();
                } else if (type == u"time") {
                    text = attr(a, "time-value").toString().toStdString();
                } else if (type.isEmpty()) {
                    has = false;
                }
                // The shown text of a string cell: its paragraphs, with their spaces and tabs.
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
                                const int n = std::max(1, attr(xml.attributes(), "c").toInt());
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
                if (type == u"string") {
                    text = shown.toStdString();
                }
                if (has && !text.empty()) {
                    for (std::uint32_t k = 0; k < repeat; ++k) {
                        rowCells.emplace_back(column + k, text);
                    }
                }
                column += repeat;
                if (column > 65536) {
                    break;
                }
            }
            if (!rowCells.empty()) {
                for (std::uint32_t k = 0; k < rowRepeat; ++k) {
                    cellCount += rowCells.size();
                    if (cellCount > maxCells) {
                        throw Error(tooLarge());
                    }
                    for (const auto& [c, text] : rowCells) {
                        m_book.add(row + k, c, text);
                    }
                }
            }
            row += rowRepeat;
        }
    });
    if (!found) {
        throw Error(notABook);
    }
}

ZipBookReader::ZipBookReader(const QString& path)
{
    BookParts parts(path, *this);
    if (parts.has(QStringLiteral("xl/workbook.xml"))) {
        parts.readXlsx();
    } else if (parts.has(QStringLiteral("content.xml"))) {
        parts.readOds();
    } else {
        throw Error(notABook);
    }
}

bool ZipBookReader::looksLikeZip(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

void ZipBookReader::add(std::uint32_t row, std::uint32_t column, std::string_view utf8)
{
    if (utf8.empty()) {
        return;
    }
    if (column >= 65536 || row >= 0x7ffffffeu) {
        throw Error(QStringLiteral("has more rows or columns than a sheet holds"));
    }
    if (m_pool.size() + utf8.size() > 0xffffffffu) {
        throw Error(tooLarge());
    }
    m_cells.push_back({ row, column, std::uint32_t(m_pool.size()), std::uint32_t(utf8.size()) });
    m_pool.append(utf8);
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

} // namespace pelorix
