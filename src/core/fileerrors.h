// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"

#include <QString>
#include <cstdint>

namespace pelorix {

/// The step on a file that failed, for the one wording of each failure.
enum class FileStep { Open, Read, Create, Write, Delete };

/// The error of a failed step: Cannot <step> file "<path>": <system text>.
Error fileError(FileStep step, const QString& path, const QString& systemText);

/// The error of a folder that could not be made: Cannot create folder "<folder>".
Error folderError(const QString& folder);

/// The error of a symbolic link the program does not write through: one of another user, in a
/// folder where others could have put it: "<link>" is a link of another user ...
Error foreignLinkError(const QString& link);

/// The error of a folder of the program's own that another user holds.
Error foreignFolderError(const QString& folder);

/// The error of a workbook the spreadsheet helper did not read: "<file> could not be read:
/// <reason>", with one of the reasons below.
Error unreadWorkbookError(const QString& path, const QString& reason);
/// The reasons: what the helper read was not a workbook; the helper was ended by a signal, went
/// silent, ran out of its processor time, or failed.
QString damagedWorkbookReason();
QString helperEndedReason(int signal);
QString helperSilentReason(int seconds);
QString helperOutOfTimeReason(int seconds);
QString helperFailedReason(int status);

/// What follows a workbook's name when its archive's directory and its parts disagree.
QString mismatchedArchiveReason();
/// What follows the name of a file of a zip-based workbook format (XLSX, ODS) that is no zip.
QString notAZipWorkbookReason(const QString& format);

/// A number of bytes as a user reads it: "812 bytes", "4.2 KB", "55.8 GB" (decimal units).
QString byteSizeText(std::uint64_t bytes);

/// The error of a file that would not fit: "The report needs 55.8 GB; only 12.1 GB are free on
/// /home." (what names the file, e.g. "The report").
Error noRoomError(
    const QString& what, std::uint64_t needed, std::uint64_t free, const QString& mountPoint);

/// The error of a failed copy: Cannot copy "<from>" to "<to>": <system text>.
Error copyError(const QString& from, const QString& to, const QString& systemText);

} // namespace pelorix
