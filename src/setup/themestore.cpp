// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/themestore.h"

#include "core/error.h"
#include "core/fileerrors.h"
#include "core/textfile.h"
#include "core/wholefilewriter.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace pelorix {

namespace {

// Turns a text file of themes, nine lines each, into a list and back, and converts colours between
// numbers and hex text. Loading decodes the file's bytes and hands the text to a line reader that
// fills one theme after another. Saving joins the lines again and encodes them the way the file
// already on disk is encoded. ThemeList holds the list in memory and emits changed() after
// altering it, so a connected slot that reads the list sees the new state.
constexpr qsizetype themeLines = std::tuple_size_v<Theme>;
constexpr char windows1252[] = "windows-1252";

// Minus one marks a character that is no hex digit, which keeps it apart from the valid value 0.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

// The characters at positions at and at + 1 must exist, since the lookup has no range check of its
// own; HexToColor ensures it by replacing short texts first.
quint32 hexPair(const QString& text, qsizetype at)
{
    const int high = hexDigit(text[at]);
    const int low = hexDigit(text[at + 1]);
    if (high < 0 || low < 0) {
        throw Error(QStringLiteral("'%1' is not a valid hexadecimal number").arg(text.mid(at, 2)));
    }
    return quint32(high * 16 + low);
}

// Hands out the file's lines one by one; past the end every line is empty.
class LineReader {
public:
    explicit LineReader(QString text)
        : m_text(std::move(text))
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    QString next()
    {
        if (atEnd()) {
            return QString();
        }
        const qsizetype lf = m_text.indexOf(u'\n', m_pos);
        const qsizetype end = lf < 0 ? m_text.size() : lf;
        QString line = m_text.mid(m_pos, end - m_pos);
        // Covers the CR of CR LF as well as a lone CR, which is not a line end.
        line.remove(u'\r');
        // Stepping past the line feed puts a text that ends in one at its end, so no extra empty
        // line follows.
        m_pos = lf < 0 ? m_text.size() : lf + 1;
        return line;
    }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

Theme newTheme()
{
    Theme theme;
    // Starts at 1 because position 0 is the title, which stays empty.
    for (qsizetype i = 1; i < themeLines; ++i) {
        theme[size_t(i)] = QStringLiteral("#000000");
    }
    return theme;
}

QString themeFilePath(const QString& installFolder)
{
    return installFolder + QStringLiteral("/pelorix.thm");
}

std::vector<Theme> LoadThemes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Error loading Pelorix Theme file"));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw fileError(FileStep::Read, path, file.errorString());
    }
    LineReader reader(decodeThemeText(bytes).text);

    // The end is tested only after a whole theme, so an empty file still gives one theme and a
    // line after the last full theme starts another one.
    std::vector<Theme> themes;
    // Ten lines give two themes: the second gets the tenth line as its title and eight empty
    // strings.
    do {
        Theme theme;
        for (QString& line : theme) {
            line = reader.next();
        }
        themes.push_back(std::move(theme));
    } while (!reader.atEnd());
    return themes;
}

// The old file's encoding is read while the arguments are built, so before the writer replaces
// that file.
void SaveThemes(const QString& path, const std::vector<Theme>& themes)
{
    QString text;
    for (const Theme& theme : themes) {
        for (const QString& line : theme) {
            text += line;
            // The last line gets its line end too; the reader consumes it, so loading the file
            // again starts no extra theme.
            text += QStringLiteral("\r\n");
        }
    }
    // The theme file is the user's own work: flushed to the disk before it replaces the old one.
    writeWholeFile(path, encodeThemeText(text, themeFileEncoding(path)), Durability::Flushed);
}

DecodedText decodeThemeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // Plain ASCII bytes are valid UTF-8 as well and say nothing about the encoding, so they
        // are reported as system; one byte of 0x80 or more makes it utf8.
        bool ascii = true;
        for (const char c : bytes) {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        }
        return { std::move(text), ascii ? ThemeEncoding::system : ThemeEncoding::utf8 };
    }
    QStringDecoder cp1252(windows1252);
    return { cp1252.decode(bytes), ThemeEncoding::windows1252 };
}

QByteArray encodeThemeText(const QString& text, ThemeEncoding encoding)
{
    if (encoding != ThemeEncoding::utf8) {
        QStringEncoder encoder = encoding == ThemeEncoding::windows1252
            ? QStringEncoder(windows1252)
            : QStringEncoder(QStringConverter::System);
        QByteArray bytes = encoder.encode(text);
        // The error state is known only after encoding, so it is tested here; an encoder that
        // could not be created also leads to UTF-8.
        if (encoder.isValid() && !encoder.hasError()) {
            return bytes;
        }
    }
    // A name the file's own encoding cannot hold: the whole file goes to UTF-8, which the next
    // read recognises, so nothing turns into "?".
    return text.toUtf8();
}

ThemeEncoding themeFileEncoding(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ThemeEncoding::system;
    }
    return decodeThemeText(file.readAll()).encoding;
}

QString ColorToHex(quint32 color)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString hex;
    hex.reserve(6);
    // Takes the lowest byte first, which is red: 33023 is 0x0080FF and gives "FF8000".
    for (int shift = 0; shift < 24; shift += 8) {
        const quint32 byte = (color >> shift) & 0xFF;
        hex.append(QLatin1Char(digits[byte >> 4]));
        hex.append(QLatin1Char(digits[byte & 0xF]));
    }
    return hex;
}

quint32 HexToColor(const QString& text)
{
    // The last pair ends at index 6, so seven characters are needed. The first one is skipped
    // unchecked, and characters after the seventh are ignored.
    const QString colour = text.size() < 7 ? QStringLiteral("#000000") : text;
    const quint32 red = hexPair(colour, 1);
    const quint32 green = hexPair(colour, 3);
    const quint32 blue = hexPair(colour, 5);
    // "#FF8000" gives 255 + 128 * 256 + 0 = 33023, the value ColorToHex turns back into "FF8000".
    return red + green * 256 + blue * 65536;
}

ThemeList::ThemeList(QObject* parent)
    : QObject(parent)
{
}

const std::vector<Theme>& ThemeList::themes() const { return m_themes; }

int ThemeList::count() const { return int(m_themes.size()); }

// A bad index throws std::out_of_range; a negative one becomes a huge size_t and is caught the
// same way.
const Theme& ThemeList::at(int index) const { return m_themes.at(size_t(index)); }

QStringList ThemeList::titles() const
{
    QStringList titles;
    titles.reserve(count());
    for (const Theme& theme : m_themes) {
        titles.append(theme[0]);
    }
    return titles;
}

void ThemeList::setThemes(std::vector<Theme> themes)
{
    m_themes = std::move(themes);
    emit changed();
}

void ThemeList::append(const Theme& theme)
{
    m_themes.push_back(theme);
    emit changed();
}

void ThemeList::removeAt(int index)
{
    // An empty selection passed as -1 ends here, before the iterator arithmetic that needs a valid
    // index.
    if (!isIndex(index)) {
        return;
    }
    m_themes.erase(m_themes.begin() + index);
    emit changed();
}

void ThemeList::replace(int index, const Theme& theme)
{
    if (!isIndex(index)) {
        return;
    }
    m_themes[size_t(index)] = theme;
    emit changed();
}

// LoadThemes finishes before setThemes is entered, so a throw leaves the list untouched and emits
// no signal.
void ThemeList::load(const QString& path) { setThemes(LoadThemes(path)); }

void ThemeList::save(const QString& path) const { SaveThemes(path, m_themes); }

bool ThemeList::isIndex(int index) const { return index >= 0 && index < count(); }

} // namespace pelorix
