// SPDX-License-Identifier: GPL-3.0-or-later
// A hand-off record of any bytes: it decodes or is refused; what decodes encodes to a record
// that decodes to the same parameters, and its header gives its length.
#include "core/handoffrecord.h"
#include "fuzzsupport.h"

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QStringList> parameters = decodeHandOffRecord(record);
    const std::optional<qsizetype> length = handOffRecordLength(record.left(handOffHeaderSize));
    if (!parameters) {
        return 0;
    }
    FUZZ_CHECK(record.size() >= handOffHeaderSize);
    FUZZ_CHECK(length && *length == record.size());
    const QByteArray again = encodeHandOffRecord(*parameters);
    const std::optional<QStringList> decoded = decodeHandOffRecord(again);
    FUZZ_CHECK(decoded && *decoded == *parameters);
    return 0;
}
