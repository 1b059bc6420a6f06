// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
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

/// Writes the whole list, nine CR LF lines a theme, whole or not at all, in the encoding the
/// file at path has (see themeFileEncoding); throws Error with the system's text on failure,
/// the old file then left as it was.
void SaveThemes(const QString& path, const std::vector<Theme>& themes);

/// How a theme file's text is stored: plain ASCII (or no file yet) takes the system encoding.
enum class ThemeEncoding { system, utf8, windows1252 };

/// A theme file's text and the encoding it was found in.
struct DecodedText {
    QString text;
    ThemeEncoding encoding;
};

/// Decodes as logs are read: UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped),
/// else Windows-1252, so no byte is lost.
DecodedText decodeThemeText(const QByteArray& bytes);
/// Encodes text in encoding; text that encoding cannot hold makes the whole text UTF-8.
QByteArray encodeThemeText(const QString& text, ThemeEncoding encoding);
/// The encoding of the theme file at path as decodeThemeText finds it; system when it cannot
/// be read.
ThemeEncoding themeFileEncoding(const QString& path);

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
