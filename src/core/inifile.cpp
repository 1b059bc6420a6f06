// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inifile.h"

#include "core/textfile.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace pelorix {

namespace {

/// The name of a "[Section]" line, or nothing when the line is no section header.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) {
        return std::nullopt;
    }
    // Text after the first "]" is ignored: "[ A ] x" names the section "A".
    const qsizetype close = t.indexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    return t.mid(1, close - 1).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

/// The key and value of a "key=value" line; comments and lines without "=" have none.
std::optional<KeyLine> keyLine(const QString& line, IniBlanks blanks = IniBlanks::Trimmed)
{
    if (line.trimmed().startsWith(u';')) {
        return std::nullopt;
    }
    // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return std::nullopt;
    }
    KeyLine k { line.left(eq).trimmed(), line.mid(eq + 1) };
    if (k.key.isEmpty()) {
        return std::nullopt;
    }
    if (blanks == IniBlanks::Trimmed) {
        k.value = k.value.trimmed();
    }
    return k;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

void IniFile::load(const QString& path)
{
    // The path is kept even when no file exists, so save can create it. The old lines go before
    // the read, so a failed one leaves none of them behind.
    m_path = path;
    m_lines.clear();
    if (QFileInfo::exists(path)) {
        m_lines = readTextLines(path);
    }
}

void IniFile::save() const { writeTextFile(m_path, m_lines); }

void IniFile::saveAs(const QString& path)
{
    m_path = path;
    save();
}

QList<IniFile::Range> IniFile::sectionRanges(const QString& section) const
{
    // A section named twice in a file is taken as one; lines before the first header belong to
    // no named section, as with the Windows INI functions.
    QList<Range> ranges;
    // -1 stands for the missing header of the lines at the top, so header + 1 is the first content
    // line there too. With "x=1", "[A]", "y=2", the empty name gives {-1, 1} and "A" gives {1, 3}.
    qsizetype header = -1;
    bool matching = section.isEmpty();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const auto name = sectionName(m_lines[i])) {
            if (matching) {
                ranges.append({ header, i });
            }
            header = i;
            matching = sameName(*name, section);
        }
    }
    if (matching) {
        ranges.append({ header, m_lines.size() });
    }
    return ranges;
}

// The first match in file order wins, so a later duplicate of the key is neither read nor
// replaced.
qsizetype IniFile::findKey(const QString& section, const QString& key) const
{
    for (const Range& r : sectionRanges(section)) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const auto k = keyLine(m_lines[i]);
            if (k && sameName(k->key, key)) {
                return i;
            }
        }
    }
    return -1;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    for (const Range& r : sectionRanges(section)) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const auto k = keyLine(m_lines[i]);
            if (k && !result.contains(k->key, Qt::CaseInsensitive)) {
                result.append(k->key);
            }
        }
    }
    return result;
}

QString IniFile::value(const QString& section, const QString& key) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0) {
        return {};
    }
    // Safe to dereference: findKey has already parsed this line as a key, and m_blanks changes
    // only the value, not whether there is one.
    return keyLine(m_lines[i], m_blanks)->value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Replacing a key rewrites its whole line, so the caller's spelling of the key and no blanks
    // around "=" take the place of what stood there.
    const QString line = key + u'=' + value;
    const qsizetype i = findKey(section, key);
    if (i >= 0) {
        m_lines[i] = line;
        return;
    }
    const QList<Range> ranges = sectionRanges(section);
    // Not reached for the empty section name, which has a range even in an empty file.
    if (ranges.isEmpty()) {
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
        return;
    }
    // After the section's last non-blank line, so blank lines that part sections stay between.
    const Range& r = ranges.first();
    qsizetype at = r.end;
    // With "[A]", "x=1", "", "[B]" the range ends at 3 and the new line goes in at 2, above the
    // blank. The header bound keeps it below "[A]" when the section holds only blanks.
    while (at > r.header + 1 && m_lines[at - 1].trimmed().isEmpty()) {
        --at;
    }
    m_lines.insert(at, line);
}

QList<int> IniFile::unreadableLines() const
{
    QList<int> numbers;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString t = m_lines[i].trimmed();
        // A line that opens with "[" but has no "]" is listed too, unless it reads as a key with
        // "=".
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || sectionName(t)
            || keyLine(t)) {
            continue;
        }
        numbers.append(int(i + 1));
    }
    return numbers;
}

void IniFile::eraseSection(const QString& section)
{
    const QList<Range> ranges = sectionRanges(section);
    // Removing from the last range to the first keeps the indexes of those still to go valid.
    for (auto r = ranges.crbegin(); r != ranges.crend(); ++r) {
        const qsizetype first = std::max<qsizetype>(r->header, 0);
        m_lines.remove(first, r->end - first);
    }
}

} // namespace pelorix
