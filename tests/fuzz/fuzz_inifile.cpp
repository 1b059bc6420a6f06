// SPDX-License-Identifier: GPL-3.0-or-later
// An INI file of any bytes: every key of every section reads back the same after a save, and a
// value set reads back as it stands, before and after a save.
#include "core/inifile.h"
#include "fuzzsupport.h"

#include <QMap>

using namespace pelorix;

namespace {

// Section names as the file's header lines give them.
QStringList sectionsOf(const QString& text)
{
    QStringList names;
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        const qsizetype close = t.indexOf(u']');
        if (t.startsWith(u'[') && close > 0) {
            names << t.mid(1, close - 1).trimmed();
        }
    }
    return names;
}

QMap<QString, QString> contents(const IniFile& ini, const QStringList& sections)
{
    QMap<QString, QString> all;
    for (const QString& s : sections) {
        for (const QString& k : ini.keys(s)) {
            all.insert(s.toLower() + u'\n' + k.toLower(), ini.value(s, k));
        }
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::writeInput("Options.ini", data, size);
    IniFile ini;
    ini.load(path);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList sections = sectionsOf(text);
    const QMap<QString, QString> before = contents(ini, sections);

    ini.save();
    IniFile reread;
    reread.load(path);
    FUZZ_CHECK(contents(reread, sections) == before);

    // A value set under a section named in the file (or a new one) reads back as it stands.
    const QString section = sections.isEmpty() ? QStringLiteral("RecentFiles") : sections.last();
    const QString value = QStringLiteral("/logs, 2024/%1 = x").arg(size);
    if (section.contains(u']') || section.contains(u'\n') || section.contains(u'\r')
        || section.trimmed() != section || section.isEmpty()) {
        return 0;
    }
    reread.setValue(section, QStringLiteral("File0"), value);
    FUZZ_CHECK(reread.value(section, QStringLiteral("File0")) == value);
    reread.save();
    IniFile third;
    third.load(path);
    FUZZ_CHECK(third.value(section, QStringLiteral("File0")) == value);
    return 0;
}
