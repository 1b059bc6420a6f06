// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace pelorix {

/// How the blanks at the ends of a value are read.
enum class IniBlanks {
    Trimmed, // as the Windows INI functions read them
    Kept, // every character after the "=", so a folder ending in a blank stays that folder
};

/// A standard INI file kept as its lines: values are read and written verbatim (no escaping),
/// and every line the program does not change (comments, other sections) is written back as it
/// was. Section and key names are compared without regard to case; the empty section name
/// stands for the lines before the first header.
class IniFile {
public:
    explicit IniFile(IniBlanks blanks = IniBlanks::Trimmed)
        : m_blanks(blanks)
    {
    }

    /// Reads the file at path; a missing file is an empty one. Throws Error with the system's
    /// text when an existing file cannot be read.
    void load(const QString& path);
    /// Writes the file whole or not at all, in the system encoding with CR LF line ends, to the
    /// path given to load; throws Error with the system's text on failure.
    void save() const;
    /// save() to path, which load was not given: a file made anew.
    void saveAs(const QString& path);

    /// The path given to load.
    QString path() const { return m_path; }
    /// The keys of the section in file order, each once; empty when the section is missing.
    QStringList keys(const QString& section) const;
    /// The value of the key; empty when the section or the key is missing.
    QString value(const QString& section, const QString& key) const;
    /// Whether the section holds the key.
    bool contains(const QString& section, const QString& key) const
    {
        return findKey(section, key) >= 0;
    }
    /// Sets the key, replacing its value in place or appending it at the end of its section;
    /// a missing section is appended at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    /// Removes the section: its header and every line up to the next section.
    void eraseSection(const QString& section);
    /// The numbers (from 1) of the lines that are neither blank, a comment, a "[Section]"
    /// header nor a "key=value" line; such lines are kept but hold no value.
    QList<int> unreadableLines() const;

private:
    struct Range {
        qsizetype header; // index of the [Section] line
        qsizetype end; // one past the section's last line
    };
    QList<Range> sectionRanges(const QString& section) const;
    qsizetype findKey(const QString& section, const QString& key) const;

    IniBlanks m_blanks;
    QString m_path;
    QStringList m_lines;
};

} // namespace pelorix
