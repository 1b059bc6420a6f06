// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsread/xlschild.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/xlsstream.h"
#include "xlsread/bookarchive.h"
#include "xlsread/xlsreader.h"
#include "xlsread/zipbookreader.h"

#include <QFileInfo>
#include <sys/resource.h>

namespace pelorix {

void streamXlsCells(const QString& path, const std::function<bool(const QByteArray&)>& out)
{
    try {
        if (ZipBookReader::looksLikeZip(path)) {
            const ZipBookReader book(path);
            if (!out(XlsStreamWriter::size(book.rows(), book.columns()))) {
                return;
            }
            QByteArray frames;
            frames.reserve(1 << 16);
            for (const ZipBookReader::CellRef& cell : book.cells()) {
                XlsStreamWriter::appendCell(frames, cell.row, cell.column, book.text(cell));
                if (frames.size() >= (1 << 16)) {
                    if (!out(frames)) {
                        return;
                    }
                    frames.clear();
                }
            }
            out(frames + XlsStreamWriter::end());
            return;
        }
        if (ZipBookReader::isEncryptedPackage(path)) {
            throw Error(protectedBookReason());
        }
        // A workbook of a zip-based format is named as such; an .xls saved under such a name
        // is still read.
        const QString suffix = QFileInfo(path).suffix().toUpper();
        if ((suffix == u"XLSX" || suffix == u"ODS") && !XlsReader::isCompoundFile(path)) {
            throw Error(notAZipWorkbookReason(suffix));
        }
        const XlsReader xls(path);
        if (!out(XlsStreamWriter::size(xls.rows(), xls.columns()))) {
            return;
        }
        // Row by row, as FreeXL keeps them; empty cells are not sent, so the reader does no
        // work for the cells a workbook declares but does not hold.
        QByteArray frames;
        frames.reserve(1 << 16);
        XlsReader::NumberBuffer number;
        for (unsigned r = 0; r < xls.rows(); ++r) {
            for (unsigned c = 0; c < xls.columns(); ++c) {
                const std::string_view text = xls.cellUtf8(r, c, number);
                if (text.empty()) {
                    continue;
                }
                XlsStreamWriter::appendCell(frames, r, c, text);
                if (frames.size() >= (1 << 16)) {
                    if (!out(frames)) {
                        return;
                    }
                    frames.clear();
                }
            }
        }
        out(frames + XlsStreamWriter::end());
    } catch (const Error& e) {
        out(XlsStreamWriter::failure(e.text()));
    } catch (const std::bad_alloc&) {
        out(XlsStreamWriter::failure(QStringLiteral("cannot be read: there is not enough memory")));
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define PELORIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELORIX_ASAN 1
#endif
#endif

bool applyLimits(const XlsChildLimits& limits)
{
#ifdef PELORIX_ASAN
    // The sanitizer's shadow memory alone is past any address-space limit; its own allocator
    // limit (ASAN_OPTIONS) bounds a fuzzing build instead.
    const rlim_t bytes = RLIM_INFINITY;
#else
    const rlim_t bytes = rlim_t(limits.memoryMiB) << 20;
#endif
    const rlimit memory { bytes, bytes };
    // The hard CPU limit a little above the soft one: SIGXCPU first, then SIGKILL.
    const rlimit cpu { limits.cpuSeconds, limits.cpuSeconds + 5 };
    const rlimit noCore { 0, 0 };
    return setrlimit(RLIMIT_AS, &memory) == 0 && setrlimit(RLIMIT_CPU, &cpu) == 0
        && setrlimit(RLIMIT_CORE, &noCore) == 0;
}

} // namespace pelorix
