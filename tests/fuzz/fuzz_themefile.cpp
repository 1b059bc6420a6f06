// SPDX-License-Identifier: GPL-3.0-or-later
// A theme file of any bytes: it loads or fails with the loader's message, and what loads, saved
// and loaded again, is the same list of themes.
#include "core/error.h"
#include "fuzzsupport.h"
#include "setup/themestore.h"

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::writeInput("pelorix.thm", data, size);
    std::vector<Theme> themes;
    try {
        themes = LoadThemes(path);
    } catch (const Error& e) {
        FUZZ_CHECK(e.text() == QLatin1String("Error loading Pelorix Theme file"));
        return 0;
    }
    FUZZ_CHECK(!themes.empty());
    const QString again = fuzz::scratchFolder() + QStringLiteral("/again.thm");
    SaveThemes(again, themes);
    FUZZ_CHECK(LoadThemes(again) == themes);
    return 0;
}
