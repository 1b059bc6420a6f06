// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/logdialect.h"

#include "core/fileerrors.h"
#include "core/numbers.h"
#include "workbook/dialectsample.h"
#include "workbook/loggerformats.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <optional>

namespace pelorix {

namespace {

// Lines the finder looks at, however short they are: a preamble longer than this is not one.
constexpr std::size_t maxSampleLines = 8192;

} // namespace

DialectSample::DialectSample(QByteArrayView head, bool whole)
{
    std::string_view s(head.data(), std::size_t(head.size()));
    if (s.starts_with("\xEF\xBB\xBF")) {
        s.remove_prefix(3);
    }
    std::size_t begin = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isLineEndByte(static_cast<unsigned char>(s[i]))) {
            continue;
        }
        if (m_lines.size() == maxSampleLines) {
            return;
        }
        m_lines.push_back(s.substr(begin, i - begin));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;
        }
        begin = i + 1;
    }
    // What follows the last line end is a line only when nothing of the file is left unread.
    if (begin < s.size() && whole) {
        m_lines.push_back(s.substr(begin));
    }
}

bool DialectSample::isNumber(std::string_view field, char decimalMark)
{
    double v = 0;
    return decimalMark == ',' ? wholeNumberDecimalComma(field, v) : wholeNumber(field, v);
}

bool DialectSample::looksLikeHeadings(std::size_t i, const FieldSyntax& syntax) const
{
    int texts = 0;
    int numbers = 0;
    forEachField(m_lines[i], syntax, [&](std::string_view f) {
        // Before the decimal mark is known, a number written with either counts.
        if (!f.empty()) {
            ++(isNumber(f, '.') || isNumber(f, ',') ? numbers : texts);
        }
    });
    return texts > numbers;
}

bool DialectSample::isTextRow(std::size_t i, const FieldSyntax& syntax, char decimalMark) const
{
    bool text = false;
    bool number = false;
    forEachField(m_lines[i], syntax, [&](std::string_view f) {
        number = number || isNumber(f, decimalMark);
        text = text || !f.empty();
    });
    return text && !number;
}

int DialectSample::textRowsBelow(
    std::size_t heading, const FieldSyntax& syntax, char decimalMark, int max) const
{
    std::size_t i = heading + 1;
    int rows = 0;
    while (rows < max && i < m_lines.size() && isTextRow(i, syntax, decimalMark)) {
        ++rows;
        ++i;
    }
    if (rows == 0 || i >= m_lines.size()) {
        return 0;
    }
    bool number = false;
    forEachField(m_lines[i], syntax,
        [&](std::string_view f) { number = number || isNumber(f, decimalMark); });
    return number ? rows : 0;
}

namespace {

// The fields of a line as far as agreeing with a heading goes; a separator at the end of a
// line leaves an empty last field, which a heading or a row may have and the other not.
struct LineShape {
    std::uint32_t fields = 1;
    bool lastEmpty = true;
    bool blank = true;

    std::uint32_t kept() const { return fields - (lastEmpty && fields > 1 ? 1 : 0); }
    bool agrees(const LineShape& heading) const
    {
        return fields == heading.fields || (fields == heading.fields + 1 && lastEmpty)
            || (fields + 1 == heading.fields && heading.lastEmpty);
    }
};
using Shapes = std::vector<LineShape>;

constexpr std::array<unsigned char, 4> separators { ',', ';', '\t', '|' };

// The shapes of every line for each separator without quoting, in one pass over the bytes.
std::array<Shapes, 4> plainShapes(const DialectSample& sample)
{
    std::array<Shapes, 4> all;
    for (Shapes& s : all) {
        s.resize(sample.size());
    }
    for (std::size_t i = 0; i < sample.size(); ++i) {
        std::array<LineShape, 4> line;
        for (const char ch : sample.line(i)) {
            const auto c = static_cast<unsigned char>(ch);
            for (std::size_t k = 0; k < 4; ++k) {
                if (c == separators[k]) {
                    ++line[k].fields;
                    line[k].lastEmpty = true;
                } else if (c > ' ') {
                    line[k].lastEmpty = false;
                    line[k].blank = false;
                }
            }
        }
        for (std::size_t k = 0; k < 4; ++k) {
            all[k][i] = line[k];
        }
    }
    return all;
}

Shapes quotedShapes(const DialectSample& sample, unsigned char separator)
{
    Shapes shapes;
    shapes.reserve(sample.size());
    for (std::string_view line : sample.lines()) {
        LineShape shape;
        shape.fields = 0;
        forEachField(line, { separator, true }, [&](std::string_view f) {
            ++shape.fields;
            shape.lastEmpty = f.empty();
            shape.blank = shape.blank && f.empty();
        });
        shapes.push_back(shape);
    }
    return shapes;
}

// Whether a field in quotes ends where a field of this separator ends: before the separator
// or at the line's end.
bool usesQuotes(const DialectSample& sample, unsigned char separator)
{
    const FieldSyntax syntax { separator, true };
    for (std::string_view line : sample.lines()) {
        if (line.find('"') == std::string_view::npos) {
            continue;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(line.data());
        const auto* const end = p + line.size();
        for (;;) {
            const unsigned char* quote = nullptr;
            const unsigned char* close = nullptr;
            p = fieldEnd(p, end, syntax, quote, close);
            const unsigned char* after = close ? close + 1 : nullptr;
            while (after && after < p && *after <= ' ') {
                ++after;
            }
            if (after == p) {
                return true;
            }
            if (p >= end) {
                break;
            }
            ++p;
        }
    }
    return false;
}

// A reading of the sample with one syntax: the heading line it finds and how well the lines
// below keep that heading's fields.
struct Candidate {
    FieldSyntax syntax;
    std::size_t heading = 0;
    std::size_t fields = 0;
    std::size_t agreeing = 0;
    std::size_t below = 0;
};

bool keeps(std::size_t agreeing, std::size_t below) { return agreeing * 10 >= below * 9; }

// How many lines below line h agree with it, given how many there are; stops counting once
// too many disagree.
std::size_t agreeingBelow(const Shapes& shapes, std::size_t h, std::size_t below)
{
    const std::size_t mayMiss = below - (below * 9 + 9) / 10;
    std::size_t missed = 0;
    std::size_t agreeing = 0;
    for (std::size_t i = h + 1; i < shapes.size() && missed <= mayMiss; ++i) {
        if (!shapes[i].blank) {
            const bool agrees = shapes[i].agrees(shapes[h]);
            agreeing += agrees ? 1 : 0;
            missed += agrees ? 0 : 1;
        }
    }
    return agreeing;
}

// The first line whose fields the lines below keep. A line below the first is a heading only
// when every line above it (the preamble) has fewer fields and it reads as one.
std::optional<Candidate> findHeading(
    const DialectSample& sample, const FieldSyntax& syntax, const Shapes& shapes)
{
    std::vector<std::size_t> nonBlankFrom(shapes.size() + 1, 0);
    for (std::size_t i = shapes.size(); i > 0; --i) {
        nonBlankFrom[i - 1] = nonBlankFrom[i] + (shapes[i - 1].blank ? 0 : 1);
    }
    std::uint32_t widestAbove = 0;
    for (std::size_t h = 0; h < shapes.size(); ++h) {
        const LineShape& heading = shapes[h];
        const bool candidate
            = !heading.blank && heading.kept() >= 2 && (h == 0 || heading.kept() > widestAbove);
        if (!heading.blank) {
            widestAbove = std::max(widestAbove, heading.kept());
        }
        if (!candidate) {
            continue;
        }
        Candidate c { syntax, h, heading.fields, 0, nonBlankFrom[h + 1] };
        c.agreeing = agreeingBelow(shapes, h, c.below);
        if (keeps(c.agreeing, c.below) && (h == 0 || sample.looksLikeHeadings(h, syntax))) {
            return c;
        }
    }
    return std::nullopt;
}

// A decimal comma where the rows below the heading write fractions with a comma at least as
// often as with a point.
char decimalMarkOf(const DialectSample& sample, const Candidate& c)
{
    if (c.syntax.separator == ',') {
        return '.';
    }
    int commas = 0;
    int points = 0;
    const std::size_t last = std::min(sample.size(), c.heading + 1 + 100);
    for (std::size_t i = c.heading + 1; i < last; ++i) {
        forEachField(sample.line(i), c.syntax, [&](std::string_view f) {
            if (f.find(',') != std::string_view::npos && DialectSample::isNumber(f, ',')) {
                ++commas;
            } else if (f.find('.') != std::string_view::npos && DialectSample::isNumber(f, '.')) {
                ++points;
            }
        });
    }
    return commas > 0 && commas >= points ? ',' : '.';
}

// The dialect of a reading of the sample.
LogDialect dialectOf(const DialectSample& sample, const Candidate& c)
{
    LogDialect d;
    d.separator = char(c.syntax.separator);
    d.quoted = c.syntax.quoted;
    d.skipLines = int(c.heading);
    d.decimalMark = decimalMarkOf(sample, c);
    d.unitsRows = sample.textRowsBelow(c.heading, c.syntax, d.decimalMark, 3);
    d.unitsRow = d.unitsRows > 0 ? 1 : 0;
    return d;
}

// The readings in which a separator finds a heading.
std::vector<Candidate> candidatesOf(const DialectSample& sample, const std::array<Shapes, 4>& plain)
{
    std::vector<Candidate> found;
    for (std::size_t k = 0; k < separators.size(); ++k) {
        const unsigned char sep = separators[k];
        const bool quoted = usesQuotes(sample, sep);
        const std::optional<Candidate> c = quoted
            ? findHeading(sample, { sep, true }, quotedShapes(sample, sep))
            : findHeading(sample, { sep, false }, plain[k]);
        if (c) {
            found.push_back(*c);
        }
    }
    return found;
}

// The earliest heading; then the one the lines below keep best; then the most fields.
const Candidate* bestOf(const std::vector<Candidate>& found)
{
    const auto score
        = [](const Candidate& x) { return double(x.agreeing + 1) / double(x.below + 1); };
    const Candidate* best = found.empty() ? nullptr : &found.front();
    for (const Candidate& c : found) {
        if (c.heading < best->heading
            || (c.heading == best->heading
                && (score(c) > score(*best)
                    || (score(c) == score(*best) && c.fields > best->fields)))) {
            best = &c;
        }
    }
    return best;
}

QString separatorName(char separator)
{
    switch (separator) {
    case ';':
        return QStringLiteral("semicolon");
    case '\t':
        return QStringLiteral("tab");
    case '|':
        return QStringLiteral("pipe");
    default:
        return QStringLiteral("comma");
    }
}

QString counted(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

bool LogDialect::isPlain() const
{
    LogDialect self = *this;
    if (!self.nameValue.enabled) {
        self.nameValue = {};
    }
    return self == LogDialect {};
}

LogDialect findDialect(QByteArrayView head, bool whole)
{
    const DialectSample sample(head.first(std::min<qsizetype>(head.size(), dialectSampleBytes)),
        whole && std::size_t(head.size()) <= dialectSampleBytes);
    if (sample.size() == 0) {
        return {};
    }
    const std::array<Shapes, 4> plain = plainShapes(sample);
    std::vector<Candidate> found = candidatesOf(sample, plain);
    // Today's reading holds for a first line with a comma that the lines below keep, unless
    // another separator splits that same line into more fields that they keep too; no
    // signature outweighs it.
    if (sample.line(0).find(',') != std::string_view::npos) {
        const Shapes& commas = plain[0];
        const LineShape& heading = commas[0];
        std::size_t below = 0;
        for (std::size_t i = 1; i < commas.size(); ++i) {
            below += commas[i].blank ? 0 : 1;
        }
        if (keeps(agreeingBelow(commas, 0, below), below)) {
            const Candidate* wider = nullptr;
            for (const Candidate& c : found) {
                if (c.syntax.separator != ',' && c.heading == 0 && c.fields > heading.fields
                    && (!wider || c.fields > wider->fields)) {
                    wider = &c;
                }
            }
            return wider ? dialectOf(sample, *wider) : LogDialect {};
        }
        // Nor does another split of this first line with commas replace it.
        std::erase_if(
            found, [](const Candidate& c) { return c.syntax.separator == ',' && c.heading == 0; });
    }
    for (const LoggerFormatRule& rule : loggerFormats()) {
        LogDialect d;
        d.format = rule.format;
        if (rule.recognise(sample, d)) {
            return d;
        }
    }
    const Candidate* best = bestOf(found);
    return best ? dialectOf(sample, *best) : LogDialect {};
}

LogHead readLogHead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileError(FileStep::Open, path, file.errorString());
    }
    // One byte more than is looked at tells whether the sample is the whole file.
    LogHead head;
    head.bytes = file.read(qint64(dialectSampleBytes) + 1);
    if (file.error() != QFileDevice::NoError) {
        throw fileError(FileStep::Read, path, file.errorString());
    }
    head.whole = std::size_t(head.bytes.size()) <= dialectSampleBytes;
    head.bytes.truncate(qsizetype(dialectSampleBytes));
    return head;
}

LogDialect findDialect(const QString& path)
{
    const LogHead head = readLogHead(path);
    return findDialect(head.bytes, head.whole);
}

QString loggerFormatName(LoggerFormat format)
{
    const LoggerFormatRule* rule = loggerFormatRule(format);
    return rule ? QString::fromLatin1(rule->name) : QString();
}

bool headingsFromPreamble(LoggerFormat format)
{
    const LoggerFormatRule* rule = loggerFormatRule(format);
    return rule && rule->headings;
}

QString describeDialect(const LogDialect& d)
{
    QStringList parts { separatorName(d.separator) + QStringLiteral("-separated") };
    if (d.decimalMark == ',') {
        parts << QStringLiteral("decimal comma");
    }
    if (d.quoted) {
        parts << QStringLiteral("quoted fields");
    }
    if (d.skipLines > 0) {
        parts << (d.headingLine ? counted(d.skipLines, "preamble line", "preamble lines")
                    + QStringLiteral(" skipped")
                                : QStringLiteral("headings from ")
                    + counted(d.skipLines, "preamble line", "preamble lines"));
    }
    if (d.unitsRows > 0 && d.unitsRow > 0) {
        parts << QStringLiteral("units row");
        if (d.unitsRows > 1) {
            parts << counted(d.unitsRows - 1, "more row", "more rows")
                    + QStringLiteral(" below the heading skipped");
        }
    } else if (d.unitsRows > 0) {
        parts << counted(d.unitsRows, "row", "rows") + QStringLiteral(" below the heading skipped");
    }
    if (d.nameValue.enabled) {
        parts << QStringLiteral("one column per name");
    }
    const QString text = parts.join(QStringLiteral(", "));
    const QString format = loggerFormatName(d.format);
    return format.isEmpty() ? text : format + QStringLiteral(": ") + text;
}

} // namespace pelorix
