// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/bookarchive.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "xlsread/cellvalues.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace pelorix {

// Unpacks parts of a zip workbook and hands them on as XML or as whole bytes. Both ways first make
// the part the archive's current file, then pull it through a counting device that adds to one
// total for the archive. The device can only answer -1 when a limit is passed or unzipping fails,
// so its flags are looked at after the read and turned into an Error with the fitting reason.
QString damagedBookReason() { return QStringLiteral("is damaged and cannot be read"); }
QString notABookReason() { return QStringLiteral("is not a readable XLSX or ODS workbook"); }
QString protectedBookReason() { return QStringLiteral("is password protected"); }
QString oversizedBookReason()
{
    return QStringLiteral("unpacks to far more than a workbook holds");
}
QString oversizedSheetReason()
{
    return QStringLiteral("has more rows or columns than a sheet holds");
}

namespace {

// One part of the archive, read through a count of every byte unpacked from the workbook, so
// that a part claiming a small size cannot unpack without end.
class CappedPart : public QIODevice {
public:
    // Keeps references, so the file and the archive's total must outlive the part. It opens itself
    // because QIODevice gives no bytes while closed.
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
        // The ratio counts only past 64 MB: a part packed to 100 KB may exceed its 20 MB share and
        // go on to 64 MB, while one packed to 1 MB is stopped beyond 200 MB.
        if (m_unpacked > BookArchive::maxUnpackedBytes
            || (m_partUnpacked > (std::int64_t(64) << 20)
                && m_partUnpacked > BookArchive::maxRatio * std::max<qint64>(m_file.csize(), 1))) {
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

} // namespace

BookArchive::BookArchive(const QString& path)
    : m_zip(std::make_unique<QuaZip>(path))
{
    if (!m_zip->open(QuaZip::mdUnzip)) {
        throw Error(damagedBookReason());
    }
    m_zip->setFileNameCodec("UTF-8");
}

BookArchive::~BookArchive() = default;

// Moves the archive's current file as a side effect, which is why both read methods select their
// part again.
bool BookArchive::has(const QString& name) { return m_zip->setCurrentFile(name); }

bool BookArchive::read(const QString& name, const std::function<void(QXmlStreamReader&)>& parse)
{
    if (!m_zip->setCurrentFile(name)) {
        return false;
    }
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(openFailure());
    }
    CappedPart part(file, m_unpacked);
    QXmlStreamReader xml(&part);
    // Parse acts on elements as they are unpacked, so it may have stored part of the content by
    // the time an Error is thrown below.
    parse(xml);
    // Tested before the XML error, because a part cut off at a limit also looks ill-formed and
    // would be reported as damaged.
    if (part.overLimit()) {
        throw Error(oversizedBookReason());
    }
    if (xml.hasError() || part.failed() || file.getZipError() != UNZ_OK) {
        throw Error(damagedBookReason());
    }
    return true;
}

bool BookArchive::readWhole(const QString& name, QByteArray& bytes)
{
    if (!m_zip->setCurrentFile(name)) {
        return false;
    }
    QuaZipFileInfo64 info;
    // Refuses by the size the directory states, before anything is unpacked or counted. The actual
    // bytes are still held to the limits below.
    if (!m_zip->getCurrentFileInfo(&info) || info.uncompressedSize > (quint64(256) << 20)) {
        return false;
    }
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(openFailure());
    }
    CappedPart part(file, m_unpacked);
    bytes = part.readAll();
    if (part.overLimit()) {
        throw Error(oversizedBookReason());
    }
    if (part.failed() || file.getZipError() != UNZ_OK) {
        throw Error(damagedBookReason());
    }
    return true;
}

// Why the current part does not open: a password only when the part says it is encrypted; a
// directory that points at other bytes or beyond the file (a lying size, overlapping parts) is
// what it is.
QString BookArchive::openFailure()
{
    QuaZipFileInfo64 info;
    // Bit 0 of a zip entry's flags marks it as encrypted.
    if (m_zip->getCurrentFileInfo(&info) && (info.flags & 1) != 0) {
        return protectedBookReason();
    }
    return m_zip->getZipError() == UNZ_PARAMERROR ? damagedBookReason() : mismatchedArchiveReason();
}

QStringView xmlAttribute(const QXmlStreamAttributes& attributes, const char* local)
{
    // The first match wins. The view points into the attributes and must not outlive them; it is
    // null when none matches.
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == QLatin1StringView(local)) {
            return a.value();
        }
    }
    return {};
}

std::string shortestNumber(std::string_view s)
{
    s = trimmedXml(s);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text and be finite: "12abc", "1e999" and "inf" all stay as
    // they stand.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
        return std::string(s);
    }
    char buf[32];
    // Gives "0.1" for "0.10000000000000001", and "1e+05" for "100000", since the shorter notation
    // is taken. A double needs at most 24 characters, so the buffer suffices.
    const auto [out, ec2] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec2;
    return std::string(buf, out);
}

std::string shortestNumber(QStringView text) { return shortestNumber(text.toUtf8().toStdString()); }

} // namespace pelorix
