// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace pelorix {

/// Nine strings by position: 0 title, 1 same, 2 down, 3 up, 4..7 text colours 1..4, 8 top row.
using Theme = std::array<QString, 9>;

/// A new theme: empty title, "#000000" in all eight colour positions.
Theme newTheme();

/// The theme file of an install folder: folder + "/pelorix.thm".
QString themeFilePath(const QString& installFolder);

/// Reads the theme file, nine lines a theme, at least one theme; throws
/// Error("Error loading Pelorix Theme file") when it cannot be opened, and Error with the
/// system's text on a read error after opening.
std::vector<Theme> LoadThemes(const QString& path);

/// Writes the whole list, nine CR LF lines a theme in the system encoding, whole or not at all;
/// throws Error with the system's text on failure, the old file then left as it was.
void SaveThemes(const QString& path, const std::vector<Theme>& themes);

/// Red (lowest byte), green, blue as six upper-case hex digits, no "#"; the top byte is ignored.
QString ColorToHex(quint32 color);

/// Colour text to red + green*256 + blue*65536: characters 2-3, 4-5, 6-7 as hex pairs, a text
/// shorter than seven characters is black; throws Error when a pair is not hexadecimal.
quint32 HexToColor(const QString& text);

/// The ordered theme list both the setup dialog's list and "Quick Themes" show.
class ThemeList : public QObject {
    Q_OBJECT

public:
    explicit ThemeList(QObject* parent = nullptr);

    /// All themes in list order.
    const std::vector<Theme>& themes() const;
    /// The number of themes.
    int count() const;
    /// The theme at index (0 <= index < count()).
    const Theme& at(int index) const;
    /// Position 0 of every theme, in list order.
    QStringList titles() const;
    /// Replaces the whole list.
    void setThemes(std::vector<Theme> themes);
    /// Adds theme at the end.
    void append(const Theme& theme);
    /// Removes the theme at index; an index outside the list changes nothing and emits nothing.
    void removeAt(int index);
    /// Replaces the theme at index; an index outside the list changes nothing and emits nothing.
    void replace(int index, const Theme& theme);
    /// Replaces the list with LoadThemes(path); the list stays as it was when that throws.
    void load(const QString& path);
    /// SaveThemes(path) of the list.
    void save(const QString& path) const;

signals:
    void changed();

private:
    bool isIndex(int index) const;

    std::vector<Theme> m_themes;
};

} // namespace pelorix
