// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace pelorix {

class IniFile;

/// Whether two paths name the same file: without regard to case (and to "\" against "/") on
/// Windows, character for character elsewhere, where files differing in case are two files.
bool samePath(const QString& a, const QString& b);

/// Whether a file (not a folder) exists at path; an empty path names none.
bool recentFileExists(const QString& path);

/// The recent-files list: full paths, most recent first, kept to at most MaxList entries by
/// trim(). Holds no widgets; the menu that shows it is TFileMenuHandler's.
class RecentList {
public:
    static constexpr int maxListLimit = 35;

    /// The entries, most recent first.
    const QStringList& entries() const { return m_entries; }
    int MaxList() const { return m_maxList; }
    /// Sets the most entries trim() keeps; a value above 35 stores 35.
    void setMaxList(int value);

    /// Puts path first: an entry naming the same file (samePath) moves there, else path is
    /// inserted; a path holding a line break is not put on the list. Does not trim.
    void putOnTop(const QString& path);
    /// Moves the entry at index to the top; an index outside the list does nothing.
    void moveToTop(qsizetype index);
    /// Removes the entry at index; an index outside the list does nothing.
    void removeAt(qsizetype index);
    /// Removes the entry naming the same file as path (samePath), if there is one.
    void remove(const QString& path);
    /// Drops entries from the end while the list holds more than MaxList.
    void trim();
    void clear() { m_entries.clear(); }

    /// Replaces the list with the values of File0 .. File(n-1) of the section "RecentFiles",
    /// n being the number of keys the section holds (a missing key gives an empty entry), then
    /// drops every entry whose file does not exist. Does not trim.
    void load(const IniFile& ini);
    /// Replaces the section "RecentFiles" of ini with File0, File1, ... in list order; saving
    /// the file is the caller's.
    void save(IniFile& ini) const;

private:
    QStringList m_entries;
    int m_maxList = 4;
};

} // namespace pelorix
