// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartsetup.h"

#include "core/inifile.h"

#include <charconv>

namespace pelorix {

namespace {

// Finds the sheet columns that belong to picked headings, and writes and reads a whole chart setup
// as an INI file. A pick holds its sheet by address in memory but by title in the file, so saving
// turns the address into a title and loading searches the open sheets for it. A main section holds
// the shared settings; each chart has a section, numbered from 1, with its offset and numbered
// picks. Headings and titles pass through escaped on the way out and unescaped on the way in.
const QString mainSection = QStringLiteral("Multigraph");

QString chartSection(int k) { return QStringLiteral("Chart%1").arg(k); }

// The file holds one value a line: a line end in a heading must not start another.
QString escaped(QString text)
{
    // The percent sign goes first: done last, it would turn a "%0A" just written for a line feed
    // into "%250A".
    text.replace(u'%', QLatin1String("%25"));
    text.replace(u'\r', QLatin1String("%0D"));
    text.replace(u'\n', QLatin1String("%0A"));
    return text;
}

QString unescaped(QString text)
{
    // The percent sign comes back last, so a heading that really contains "%0A", stored as
    // "%250A", is not read as a line feed.
    text.replace(QLatin1String("%0D"), QLatin1String("\r"), Qt::CaseInsensitive);
    text.replace(QLatin1String("%0A"), QLatin1String("\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("%25"), QLatin1String("%"));
    return text;
}

int wholeNumber(const QString& text, int fallback)
{
    const QByteArray digits = text.trimmed().toLatin1();
    int value = fallback;
    // from_chars skips no blanks, hence the trim, and stops at the first character that is no
    // digit. The end is checked so that "12x" gives fallback and not 12; empty and overflowing
    // text give it too.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && end == digits.data() + digits.size() ? value : fallback;
}

} // namespace

bool sheetIsOpen(const Workbook& book, const Worksheet* sheet)
{
    for (int s = 1; s <= book.NumSheets(); ++s) {
        if (&book.sheetAt(s) == sheet) {
            return true;
        }
    }
    return false;
}

std::vector<ChartedSeries> chartSeries(const Workbook& book, const std::vector<SeriesPick>& picks)
{
    std::vector<ChartedSeries> series;
    const Worksheet& active = book.active();
    for (const SeriesPick& pick : picks) {
        const bool own = !pick.sheet || pick.sheet == &active;
        // This check must come before the sheet is read through below, as the pick may hold the
        // address of a closed sheet.
        if (!own && !sheetIsOpen(book, pick.sheet)) {
            continue;
        }
        const Worksheet& sheet = own ? active : *pick.sheet;
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            // Tested before each column, as one pick can add several series when its heading
            // occurs more than once.
            if (int(series.size()) == seriesPerChart) {
                return series;
            }
            if (sheet.ColumnHeading(c) == pick.name) {
                series.push_back({ &sheet, c, !own });
            }
        }
    }
    return series;
}

void saveChartSetup(const QString& path, const ChartSetup& setup, const Workbook& book)
{
    IniFile file(IniBlanks::Kept);
    file.setValue(mainSection, QStringLiteral("ToggleView"), setup.overlaid ? "1" : "0");
    file.setValue(mainSection, QStringLiteral("Points"), QString::number(setup.points));
    file.setValue(mainSection, QStringLiteral("XAxis"), escaped(setup.xColumn));
    for (int k = 1; k <= stackedCharts; ++k) {
        const QString section = chartSection(k);
        file.setValue(
            section, QStringLiteral("Offset"), QString::number(setup.offsets[std::size_t(k - 1)]));
        const std::vector<SeriesPick>& picks = setup.picks[std::size_t(k - 1)];
        for (std::size_t i = 0; i < picks.size(); ++i) {
            const SeriesPick& pick = picks[i];
            // A pick without a sheet gets number 0 and an empty title, which loadChartSetup takes
            // as the active sheet.
            const int sheet = pick.sheet ? book.sheetNumber(*pick.sheet) : 0;
            file.setValue(section, QStringLiteral("Series%1").arg(i + 1), escaped(pick.name));
            file.setValue(section, QStringLiteral("Sheet%1").arg(i + 1),
                sheet > 0 ? escaped(book.SheetTitle(sheet)) : QString());
        }
    }
    file.saveAs(path);
}

ChartSetup loadChartSetup(const QString& path, const Workbook& book, QStringList& missing)
{
    IniFile file(IniBlanks::Kept);
    file.load(path);
    ChartSetup setup;
    setup.overlaid = file.value(mainSection, QStringLiteral("ToggleView")).trimmed() == "1";
    setup.points = wholeNumber(file.value(mainSection, QStringLiteral("Points")), 99);
    setup.xColumn = unescaped(file.value(mainSection, QStringLiteral("XAxis")));
    const Worksheet& active = book.active();
    for (int k = 1; k <= stackedCharts; ++k) {
        const QString section = chartSection(k);
        setup.offsets[std::size_t(k - 1)]
            = wholeNumber(file.value(section, QStringLiteral("Offset")), 0);
        // The picks end at the first number that is absent: with Series1, Series2 and Series4 in
        // the file, the last is not read.
        for (int i = 1;; ++i) {
            const QString key = QStringLiteral("Series%1").arg(i);
            if (!file.contains(section, key)) {
                break;
            }
            SeriesPick pick { unescaped(file.value(section, key)), nullptr };
            const QString title = unescaped(file.value(section, QStringLiteral("Sheet%1").arg(i)));
            if (!title.isEmpty()) {
                // The first match wins when titles repeat. The active sheet is passed over, so a
                // title that only it bears counts as missing.
                for (int s = 1; s <= book.NumSheets() && !pick.sheet; ++s) {
                    if (book.SheetTitle(s) == title && &book.sheetAt(s) != &active) {
                        pick.sheet = &book.sheetAt(s);
                    }
                }
                if (!pick.sheet) {
                    if (!missing.contains(title)) {
                        missing.append(title);
                    }
                    continue;
                }
            }
            setup.picks[std::size_t(k - 1)].push_back(pick);
        }
    }
    return setup;
}

} // namespace pelorix
