// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QuaZip;

namespace pelorix {

/// Why a zip-based workbook cannot be read, as the message says it after the file's name.
QString damagedBookReason();
QString notABookReason();
QString protectedBookReason();
QString oversizedBookReason();
QString oversizedSheetReason();

/// The zip archive of an .xlsx or .ods workbook and the parts its readers take from it. Every
/// byte unpacked from it is counted, so that a part claiming a small size cannot unpack without
/// end (a zip bomb ends in Error with oversizedBookReason).
class BookArchive {
public:
    /// A part unpacks to at most this many times its packed size once past 64 MB (sheet XML
    /// packs about tenfold), and a workbook to at most maxUnpackedBytes.
    static constexpr std::int64_t maxRatio = 200;
    static constexpr std::int64_t maxUnpackedBytes = std::int64_t(4) << 30;

    /// Opens the archive; throws Error with damagedBookReason when it is none.
    explicit BookArchive(const QString& path);
    ~BookArchive();
    BookArchive(const BookArchive&) = delete;
    BookArchive& operator=(const BookArchive&) = delete;

    /// Whether the archive holds a part of that name.
    bool has(const QString& name);

    /// Runs parse over the XML of a part; false when the part is not there. Throws Error with
    /// the reason when the part does not open, unpacks past the limits or is not well-formed
    /// (parse may raise an error on the reader for what it finds wrong).
    bool read(const QString& name, const std::function<void(QXmlStreamReader&)>& parse);

    /// The bytes of a part small enough to hold whole; false when it is not there or larger.
    /// They count towards the limits until given back with uncount, once read otherwise.
    bool readWhole(const QString& name, QByteArray& bytes);
    void uncount(const QByteArray& bytes) { m_unpacked -= bytes.size(); }

private:
    QString openFailure();

    std::unique_ptr<QuaZip> m_zip;
    std::int64_t m_unpacked = 0;
};

/// An attribute by its local name, whatever prefix the writer gave it.
QStringView xmlAttribute(const QXmlStreamAttributes& attributes, const char* local);

/// A number as its shortest text that reads back as the same double; another text as it
/// stands (XML blanks at its ends dropped).
std::string shortestNumber(std::string_view text);
std::string shortestNumber(QStringView text);

} // namespace pelorix
