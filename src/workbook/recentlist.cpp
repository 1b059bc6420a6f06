// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/recentlist.h"

#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pelorix {

namespace {

// Keeps file paths in memory, newest first, and carries them to and from one section of an
// IniFile. Paths are matched through samePath, so putOnTop moves a known file up instead of
// listing it twice. Adding, loading and lowering the limit leave the length alone until trim runs.
const QString recentSection = QStringLiteral("RecentFiles");

QString keyName(qsizetype n) { return QStringLiteral("File") + QString::number(n); }

} // namespace

bool samePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(a).compare(QDir::fromNativeSeparators(b), Qt::CaseInsensitive)
        == 0;
#else
    return a == b;
#endif
}

bool recentFileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

void RecentList::setMaxList(int value) { m_maxList = std::min(value, maxListLimit); }

void RecentList::putOnTop(const QString& path)
{
    // Options.ini holds one entry a line: such a path would come back cut, its rest an entry.
    if (path.contains(u'\n') || path.contains(u'\r')) {
        return;
    }
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (samePath(m_entries[i], path)) {
            // The stored spelling stays, even where path differs from it in case or slashes.
            moveToTop(i);
            return;
        }
    }
    m_entries.prepend(path);
}

void RecentList::moveToTop(qsizetype index)
{
    if (index >= 0 && index < m_entries.size()) {
        m_entries.move(index, 0);
    }
}

void RecentList::removeAt(qsizetype index)
{
    if (index >= 0 && index < m_entries.size()) {
        m_entries.removeAt(index);
    }
}

void RecentList::remove(const QString& path)
{
    m_entries.removeIf([&](const QString& entry) { return samePath(entry, path); });
}

void RecentList::trim()
{
    // The limit has no lower bound: at -1 the size test holds even for an empty list, so isEmpty
    // ends the loop.
    while (!m_entries.isEmpty() && m_entries.size() > m_maxList) {
        m_entries.removeLast();
    }
}

void RecentList::load(const IniFile& ini)
{
    m_entries.clear();
    const qsizetype count = ini.keys(recentSection).size();
    for (qsizetype n = 0; n < count; ++n) {
        m_entries.append(ini.value(recentSection, keyName(n)));
    }
    // Filtering waits until every key is read, since n must match the key numbers.
    m_entries.removeIf([](const QString& path) { return !recentFileExists(path); });
}

void RecentList::save(IniFile& ini) const
{
    // Without this, a shorter list would leave old higher-numbered keys, which load would count
    // and read back.
    ini.eraseSection(recentSection);
    for (qsizetype n = 0; n < m_entries.size(); ++n) {
        ini.setValue(recentSection, keyName(n), m_entries[n]);
    }
}

} // namespace pelorix
