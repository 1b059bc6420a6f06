// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/handoffrecord.h"

#include <QtEndian>

namespace pelorix {

namespace {

// Packs a list of parameters into one block of bytes and unpacks it again. A receiver can pass the
// first eight bytes to handOffRecordLength to learn the full length, then the complete record to
// decodeHandOffRecord, which repeats that check. A count of 1 is a case of its own on both sides.
quint32 readField(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void appendField(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

} // namespace

QByteArray encodeHandOffRecord(const QStringList& parameters)
{
    QByteArray text;
    // A single parameter goes in without a separator, so CR LF inside it survives; in a longer
    // list it would split the parameter in two.
    if (parameters.size() == 1) {
        text = parameters.front().toUtf8();
    } else {
        for (const QString& parameter : parameters) {
            text += parameter.toUtf8();
            text += "\r\n";
        }
    }
    QByteArray record;
    record.reserve(handOffHeaderSize + text.size() + 1);
    appendField(record, static_cast<quint32>(parameters.size()));
    // The size counts the closing zero: "ab" gives 3, and a record of 11 bytes.
    appendField(record, static_cast<quint32>(text.size() + 1));
    record += text;
    record += '\0';
    return record;
}

std::optional<qsizetype> handOffRecordLength(const QByteArray& header)
{
    if (header.size() < handOffHeaderSize) {
        return std::nullopt;
    }
    const quint32 size = readField(header, 4);
    if (size == 0 || size > maxHandOffRecordSize - handOffHeaderSize) {
        return std::nullopt;
    }
    return handOffHeaderSize + static_cast<qsizetype>(size);
}

std::optional<QStringList> decodeHandOffRecord(const QByteArray& record)
{
    // This check comes first because it proves that the header is there to read and that the
    // record is not empty.
    const std::optional<qsizetype> length = handOffRecordLength(record);
    if (!length || *length != record.size() || record.back() != '\0') {
        return std::nullopt;
    }
    const quint32 count = readField(record, 0);
    const char* data = record.constData() + handOffHeaderSize;
    const QString text = QString::fromUtf8(data,
        static_cast<qsizetype>(
            qstrnlen(data, static_cast<uint>(record.size() - handOffHeaderSize))));
    if (count == 1) {
        return QStringList { text };
    }
    // "a\r\nb\r\n" splits into "a", "b" and an empty piece, which is dropped. An empty text leaves
    // an empty list the same way.
    QStringList parameters = text.split(QStringLiteral("\r\n"));
    if (parameters.back().isEmpty()) {
        parameters.removeLast();
    }
    return parameters;
}

} // namespace pelorix
