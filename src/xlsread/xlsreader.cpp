// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/xlsreader.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/numbers.h"

#include <QFile>
#include <charconv>
#include <freexl.h>

namespace pelorix {

namespace {

// FreeXL's codes as a user reads them.
QString reasonFor(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("cannot be read: there is not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("is not a readable XLS workbook");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("uses a character set that cannot be read");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("is damaged or not a complete XLS workbook");
    default:
        return QStringLiteral("is damaged and cannot be read");
    }
}

// Every reason reads as what follows the file's name; the program that shows it adds the name.
[[noreturn]] void fail(const QString& reason) { throw Error(reason); }

} // namespace

XlsReader::XlsReader(const QString& path)
{
    {
        // FreeXL says only "not found" for every way a file cannot be opened; the system knows
        // why.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("cannot be opened: ") + probe.errorString());
        }
    }
    const QByteArray native = QFile::encodeName(path);
    int rc = freexl_open(native.constData(), &m_handle);
    if (rc != FREEXL_OK) {
        freexl_close(m_handle);
        m_handle = nullptr;
        fail(reasonFor(rc));
    }
    auto closeAndFail = [&](const QString& reason) {
        freexl_close(m_handle);
        m_handle = nullptr;
        fail(reason);
    };
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        closeAndFail(QStringLiteral("is password protected"));
    }
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
        closeAndFail(QStringLiteral("holds no worksheet"));
    }
    rc = freexl_select_active_worksheet(m_handle, 0);
    if (rc != FREEXL_OK) {
        closeAndFail(reasonFor(rc));
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(m_handle, &rows, &columns);
    if (rc != FREEXL_OK) {
        closeAndFail(reasonFor(rc));
    }
    m_rows = rows;
    m_columns = columns;
}

XlsReader::~XlsReader()
{
    if (m_handle) {
        freexl_close(m_handle);
    }
}

std::string_view XlsReader::cellUtf8(unsigned row, unsigned column, NumberBuffer& buffer) const
{
    FreeXL_CellValue value;
    const int rc
        = freexl_get_cell_value(m_handle, row, static_cast<unsigned short>(column), &value);
    if (rc != FREEXL_OK) {
        fail(reasonFor(rc));
    }
    switch (value.type) {
    case FREEXL_CELL_INT: {
        const auto [end, ec] = std::to_chars(buffer.begin(), buffer.end(), value.value.int_value);
        (void)ec;
        return { buffer.data(), std::size_t(end - buffer.data()) };
    }
    case FREEXL_CELL_DOUBLE:
        return { buffer.data(),
            std::size_t(appendNumberText(buffer.data(), value.value.double_value)) };
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? std::string_view(value.value.text_value)
                                      : std::string_view();
    default:
        return {};
    }
}

QString XlsReader::cellText(unsigned row, unsigned column) const
{
    NumberBuffer buffer;
    const std::string_view utf8 = cellUtf8(row, column, buffer);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace pelorix
