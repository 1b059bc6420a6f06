// SPDX-License-Identifier: GPL-3.0-or-later
// A log of any bytes through the LS1m check, the conversion accepted or refused: it ends, and
// a refused conversion leaves the sheet as the import made it.
#include "core/prompts.h"
#include "fuzzsupport.h"
#include "workbook/logimport.h"
#include "workbook/ls1m.h"

using namespace pelorix;

namespace {

class Answer : public Prompts {
public:
    explicit Answer(bool yes)
        : m_yes(yes)
    {
    }
    bool confirm(const QString&, Buttons) override { return m_yes; }
    void inform(const QString&) override { }
    void error(const QString&) override { }

private:
    bool m_yes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QString path = fuzz::writeInput("ls1m.csv", data + 1, size - 1);
    Worksheet sheet;
    readLog(sheet, path, {});
    Worksheet before;
    readLog(before, path, {});
    Answer answer((data[0] & 1) != 0);
    const bool go = CheckLs1m(sheet, answer);
    FUZZ_CHECK(sheet.LastRow() >= 0 && sheet.LastCol() >= 0);
    if (!(data[0] & 1) && !go) {
        FUZZ_CHECK(sheet.LastRow() == before.LastRow() && sheet.usedCols() == before.usedCols());
    }
    return 0;
}
