// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace pelorix {

// The record a later start sends to the first: parameter count (32 bits), size (text bytes
// + 1) and the UTF-8 text ended by a zero byte; both numbers little-endian.
inline constexpr qsizetype handOffHeaderSize = 8;
inline constexpr qsizetype maxHandOffRecordSize = 1024 * 1024;

/// The record for these parameters: the single parameter as it is when there is exactly one,
/// otherwise every parameter followed by CR LF. The caller checks the size before sending.
QByteArray encodeHandOffRecord(const QStringList& parameters);

/// The parameters of a record: the whole text when the count is 1, otherwise the lines
/// between CR LFs (a final CR LF ends the last one). Nothing when the record is malformed
/// (size field not matching, no closing zero byte, more than maxHandOffRecordSize bytes).
std::optional<QStringList> decodeHandOffRecord(const QByteArray& record);

/// The full length of a record from its first handOffHeaderSize bytes, so a reader knows how
/// much to wait for; nothing when that length could not be a valid record.
std::optional<qsizetype> handOffRecordLength(const QByteArray& header);

} // namespace pelorix
