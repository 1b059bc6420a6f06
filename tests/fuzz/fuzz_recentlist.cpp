// SPDX-License-Identifier: GPL-3.0-or-later
// An Options.ini of any bytes ("@" stands for a folder holding the files a.csv and b.csv): the
// list holds only existing files and no line breaks, and saved and loaded again it is the same.
#include "core/inifile.h"
#include "fuzzsupport.h"
#include "workbook/recentlist.h"

using namespace pelorix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = fuzz::scratchFolder();
    for (const char* name : { "a.csv", "b.csv" }) {
        QFile f(folder + u'/' + QLatin1StringView(name));
        f.open(QIODevice::WriteOnly);
    }
    QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    text.replace('@', QFile::encodeName(folder));
    const QString path = fuzz::writeInput("Options.ini",
        reinterpret_cast<const std::uint8_t*>(text.constData()), std::size_t(text.size()));

    IniFile ini;
    ini.load(path);
    RecentList list;
    list.setMaxList(8);
    list.load(ini);
    for (const QString& entry : list.entries()) {
        FUZZ_CHECK(recentFileExists(entry));
    }
    // What a user opens may hold anything; a line break never reaches the list.
    list.putOnTop(folder + QStringLiteral("/a.csv\nFile1=") + folder + QStringLiteral("/b.csv"));
    list.trim();
    for (const QString& entry : list.entries()) {
        FUZZ_CHECK(!entry.contains(u'\n') && !entry.contains(u'\r'));
    }
    list.save(ini);
    ini.save();
    IniFile reread;
    reread.load(path);
    RecentList again;
    again.setMaxList(8);
    again.load(reread);
    FUZZ_CHECK(again.entries() == list.entries());
    return 0;
}
