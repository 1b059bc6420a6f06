// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/fileerrors.h"
#include "core/xlsstream.h"
#include "workbook/logreader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

namespace pelorix {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

Error damaged(const QString& path) { return unreadWorkbookError(path, damagedWorkbookReason()); }

// Why a helper that did not end its stream ended: a crash of the reader on what it read is the
// file's, a signal from outside, its processor-time limit or a failure is said as such.
Error helperEnd(const QProcess& p, const QString& path, const XlsHelper& helper)
{
    if (p.exitStatus() == QProcess::NormalExit) {
        return p.exitCode() == 0 ? damaged(path)
                                 : unreadWorkbookError(path, helperFailedReason(p.exitCode()));
    }
    switch (p.exitCode()) {
    case SIGXCPU:
        return unreadWorkbookError(path, helperOutOfTimeReason(helper.cpuSeconds));
    case SIGKILL:
    case SIGTERM:
    case SIGINT:
    case SIGHUP:
        return unreadWorkbookError(path, helperEndedReason(p.exitCode()));
    default:
        return damaged(path);
    }
}

// Ends the helper and reaps it, whatever state it is in.
struct HelperProcess {
    QProcess process;
    ~HelperProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

QString xlsHelperProgram()
{
    // Tests and tools that have no application object still run from the program's bin folder.
    const QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    return folder + QStringLiteral("/pelorix2-xlsread");
}

void readXlsLog(Worksheet& sheet, const QString& path, const ImportOptions& options,
    const ImportControl& control, const XlsHelper& helper)
{
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            throw fileError(FileStep::Open, path, probe.errorString());
        }
    }
    const QString program = helper.program.isEmpty() ? xlsHelperProgram() : helper.program;
    if (!QFileInfo(program).isExecutable()) {
        throw Error(QStringLiteral("XLS Engine Not Installed"));
    }
    const std::int64_t total = QFileInfo(path).size();
    auto cancelled
        = [&] { return control.cancel && control.cancel->load(std::memory_order_relaxed); };
    if (cancelled()) {
        throw ImportCancelled {};
    }

    std::uint32_t rows = 0;
    std::uint64_t cellsSeen = 0;
    SharedTexts shared; // a shared string of the workbook is stored once, not in every cell
    QString failure;
    XlsStreamDecoder decoder({
        [&](std::uint32_t r, std::uint32_t columns) {
            rows = r;
            sheet.setRow(1);
            sheet.setCol(1);
            if (rows == 0) {
                return;
            }
            // Every declared column has a heading, empty until the first row names it.
            for (std::uint32_t c = 0; c < columns; ++c) {
                sheet.setColumnHeading(int(c + 1), QString());
                HeadingWidth(sheet, int(c + 1), QString());
            }
        },
        [&](std::uint32_t r, std::uint32_t c, QString text) {
            if (r == 0) {
                sheet.setColumnHeading(int(c + 1), text);
                HeadingWidth(sheet, int(c + 1), text);
            } else {
                sheet.setCellText(int(r), int(c + 1), options.trim ? trimCut(text) : text, shared);
            }
            if (control.progress && (++cellsSeen & 0xfff) == 0) {
                control.progress(total * r / rows, total);
            }
        },
        [&](QString reason) { failure = std::move(reason); },
    });

    HelperProcess child;
    QProcess& p = child.process;
    p.setProgram(program);
    p.setArguments({ QStringLiteral("--memory"), QString::number(helper.memoryMiB),
        QStringLiteral("--cpu"), QString::number(helper.cpuSeconds), QStringLiteral("--"), path });
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        throw Error(QStringLiteral("XLS Engine Not Installed"));
    }

    QDeadlineTimer silence(std::chrono::seconds(helper.silenceSeconds));
    auto drain = [&] {
        const QByteArray bytes = p.readAllStandardOutput();
        if (!bytes.isEmpty()) {
            silence.setRemainingTime(std::chrono::seconds(helper.silenceSeconds));
            decoder.feed(bytes.constData(), std::size_t(bytes.size()));
        }
    };
    try {
        while (p.state() != QProcess::NotRunning) {
            if (cancelled()) {
                throw ImportCancelled {};
            }
            if (silence.hasExpired()) {
                throw unreadWorkbookError(path, helperSilentReason(helper.silenceSeconds));
            }
            // Short waits, so Cancel ends the helper at once.
            p.waitForReadyRead(100);
            drain();
        }
        drain();
    } catch (const XlsStreamError&) {
        throw damaged(path);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !decoder.finished()) {
        throw helperEnd(p, path, helper);
    }
    if (!failure.isEmpty()) {
        throw Error(shown(path) + QLatin1Char(' ') + failure);
    }
    if (control.progress) {
        control.progress(total, total);
    }
}

} // namespace pelorix
