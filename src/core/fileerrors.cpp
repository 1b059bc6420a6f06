// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileerrors.h"

#include <QDir>

namespace pelorix {

namespace {

// Words the failures of file work, either as an Error ready to throw or as a phrase to go inside
// one. The Error functions return the object and leave throwing it to the caller. A reason about
// the spreadsheet helper is passed to unreadWorkbookError, which puts the file's name in front.
// Paths go through shown and byte counts through byteSizeText, so both look alike in each message.
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

QLatin1StringView verb(FileStep step)
{
    switch (step) {
    case FileStep::Open:
        return QLatin1StringView("open");
    case FileStep::Read:
        return QLatin1StringView("read");
    case FileStep::Create:
        return QLatin1StringView("create");
    case FileStep::Write:
        return QLatin1StringView("write");
    case FileStep::Delete:
        return QLatin1StringView("delete");
    }
    // The switch has no default label, so a compiler can warn when a new FileStep lacks a case;
    // this word serves a value outside the enumeration.
    return QLatin1StringView("use");
}

} // namespace

Error fileError(FileStep step, const QString& path, const QString& systemText)
{
    // One arg call with all three texts fills the places in a single pass. With chained calls, a
    // path holding "%2" would have the next text put into it.
    return Error(
        QStringLiteral("Cannot %1 file \"%2\": %3").arg(verb(step), shown(path), systemText));
}

Error folderError(const QString& folder)
{
    return Error(QStringLiteral("Cannot create folder \"%1\"").arg(shown(folder)));
}

Error foreignLinkError(const QString& link)
{
    return Error(QStringLiteral("\"%1\" is a link of another user in a folder others can write; "
                                "nothing was written through it.")
                     .arg(shown(link)));
}

Error foreignFolderError(const QString& folder)
{
    return Error(QStringLiteral("The folder \"%1\" belongs to another user; nothing was "
                                "written there.")
                     .arg(shown(folder)));
}

Error unreadWorkbookError(const QString& path, const QString& reason)
{
    // Joined by +, so percent signs in the path or the reason stay as they are.
    return Error(shown(path) + QStringLiteral(" could not be read: ") + reason);
}

QString damagedWorkbookReason() { return QStringLiteral("the file is damaged or not a workbook"); }

QString helperEndedReason(int signal)
{
    return QStringLiteral(
        "the spreadsheet helper was ended (signal %1) before it had read the file")
        .arg(signal);
}

QString helperSilentReason(int seconds)
{
    return QStringLiteral("the spreadsheet helper gave no answer for %1 s and was ended")
        .arg(seconds);
}

QString helperOutOfTimeReason(int seconds)
{
    return QStringLiteral("reading it took more than the %1 s of processor time allowed")
        .arg(seconds);
}

QString helperFailedReason(int status)
{
    return QStringLiteral("the spreadsheet helper failed (exit status %1)").arg(status);
}

QString mismatchedArchiveReason()
{
    // Begins with its own verb, so it goes straight after a file name; unreadWorkbookError already
    // supplies "could not be read: ".
    return QStringLiteral("is damaged: its archive's table of contents does not match the parts "
                          "it holds");
}

QString notAZipWorkbookReason(const QString& format)
{
    // The one argument fills both places of %1.
    return QStringLiteral("is not a readable %1 workbook: it is not a zip archive, as every %1 "
                          "workbook is")
        .arg(format);
}

QString byteSizeText(std::uint64_t bytes)
{
    if (bytes < 1000) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    const char* units[] = { "KB", "MB", "GB", "TB", "PB", "EB" };
    double value = double(bytes) / 1000;
    int unit = 0;
    // The bound is 999.95 because one decimal would round from there to "1000.0": 999960 bytes are
    // 999.96 KB and become "1.0 MB". The limit on unit keeps the index inside the six names.
    while (value >= 999.95 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    return QString::number(value, 'f', 1) + u' ' + QLatin1StringView(units[unit]);
}

Error noRoomError(
    const QString& what, std::uint64_t needed, std::uint64_t free, const QString& mountPoint)
{
    return Error(QStringLiteral("%1 needs %2; only %3 are free on %4.")
                     .arg(what, byteSizeText(needed), byteSizeText(free), shown(mountPoint)));
}

Error copyError(const QString& from, const QString& to, const QString& systemText)
{
    return Error(
        QStringLiteral("Cannot copy \"%1\" to \"%2\": %3").arg(shown(from), shown(to), systemText));
}

} // namespace pelorix
