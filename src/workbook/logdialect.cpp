// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/logdialect.h"

#include "core/fileerrors.h"
#include "core/numbers.h"
#include "workbook/dialectsample.h"
#include "workbook/loggerformats.h"

#include <QFile>
#include <array>
#include <optional>

namespace pelorix {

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
    for (const std::string& f : splitFields(m_lines[i], syntax)) {
        if (f.empty()) {
            continue;
        }
        // Before the decimal mark is known, a number written with either counts.
        ++(isNumber(f, '.') || isNumber(f, ',') ? numbers : texts);
    }
    return texts > numbers;
}

bool DialectSample::isTextRow(std::size_t i, const FieldSyntax& syntax, char decimalMark) const
{
    bool text = false;
    for (const std::string& f : splitFields(m_lines[i], syntax)) {
        if (isNumber(f, decimalMark)) {
            return false;
        }
        text = text || !f.empty();
    }
    return text;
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
    for (const std::string& f : splitFields(m_lines[i], syntax)) {
        if (isNumber(f, decimalMark)) {
            return rows;
        }
    }
    return 0;
}

namespace {

// The fields of a line as far as agreeing with a heading goes; a separator at the end of a
// line leaves an empty last field, which a heading or a row may have and the other not.
struct LineShape {
    std::size_t fields = 0;
    bool lastEmpty = false;
    bool blank = true;

    std::size_t kept() const { return fields - (lastEmpty && fields > 1 ? 1 : 0); }
    bool agrees(const LineShape& heading) const
    {
        return fields == heading.fields || (fields == heading.fields + 1 && lastEmpty)
            || (fields + 1 == heading.fields && heading.lastEmpty);
    }
};

LineShape shapeOf(std::string_view line, const FieldSyntax& syntax)
{
    LineShape shape;
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    for (;;) {
        const unsigned char* quote = nullptr;
        const unsigned char* close = nullptr;
        const unsigned char* f = p;
        p = fieldEnd(p, end, syntax, quote, close);
        ++shape.fields;
        bool empty = !quote;
        for (const unsigned char* q = f; empty && q < p; ++q) {
            empty = *q <= ' ';
        }
        shape.lastEmpty = empty;
        shape.blank = shape.blank && empty;
        if (p >= end) {
            break;
        }
        ++p;
    }
    return shape;
}

bool usesQuotes(const DialectSample& sample, unsigned char separator)
{
    const FieldSyntax syntax { separator, true };
    for (std::string_view line : sample.lines()) {
        const auto* p = reinterpret_cast<const unsigned char*>(line.data());
        const auto* const end = p + line.size();
        for (;;) {
            const unsigned char* quote = nullptr;
            const unsigned char* close = nullptr;
            p = fieldEnd(p, end, syntax, quote, close);
            if (quote) {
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

// The first line whose fields the lines below keep. A line below the first is a heading only
// when it reads as one and every line above it (the preamble) has fewer fields.
std::optional<Candidate> findHeading(const DialectSample& sample, const FieldSyntax& syntax)
{
    std::vector<LineShape> shapes;
    shapes.reserve(sample.size());
    for (std::string_view line : sample.lines()) {
        shapes.push_back(shapeOf(line, syntax));
    }
    std::size_t widestAbove = 0;
    for (std::size_t h = 0; h < shapes.size(); ++h) {
        const LineShape& heading = shapes[h];
        const bool candidate = !heading.blank && heading.kept() >= 2
            && (h == 0 || (heading.kept() > widestAbove && sample.looksLikeHeadings(h, syntax)));
        if (!heading.blank) {
            widestAbove = std::max(widestAbove, heading.kept());
        }
        if (!candidate) {
            continue;
        }
        Candidate c { syntax, h, heading.fields, 0, 0 };
        for (std::size_t i = h + 1; i < shapes.size(); ++i) {
            if (!shapes[i].blank) {
                ++c.below;
                c.agreeing += shapes[i].agrees(heading) ? 1 : 0;
            }
        }
        if (keeps(c.agreeing, c.below)) {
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
    const std::size_t last = std::min(sample.size(), c.heading + 1 + 200);
    for (std::size_t i = c.heading + 1; i < last; ++i) {
        for (const std::string& f : splitFields(sample.line(i), c.syntax)) {
            if (f.find(',') != std::string::npos && DialectSample::isNumber(f, ',')) {
                ++commas;
            } else if (f.find('.') != std::string::npos && DialectSample::isNumber(f, '.')) {
                ++points;
            }
        }
    }
    return commas > 0 && commas >= points ? ',' : '.';
}

constexpr std::array<unsigned char, 4> separators { ',', ';', '\t', '|' };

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
std::vector<Candidate> candidatesOf(const DialectSample& sample)
{
    std::vector<Candidate> found;
    for (const unsigned char sep : separators) {
        if (auto c = findHeading(sample, { sep, usesQuotes(sample, sep) })) {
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
    std::vector<Candidate> found = candidatesOf(sample);
    // Today's reading holds for a first line with a comma that the lines below keep, unless
    // another separator splits that same line into more fields that they keep too; no
    // signature outweighs it.
    if (sample.line(0).find(',') != std::string_view::npos) {
        const FieldSyntax plain { ',', false };
        const LineShape heading = shapeOf(sample.line(0), plain);
        std::size_t agreeing = 0;
        std::size_t below = 0;
        for (std::size_t i = 1; i < sample.size(); ++i) {
            const LineShape shape = shapeOf(sample.line(i), plain);
            if (!shape.blank) {
                ++below;
                agreeing += shape.agrees(heading) ? 1 : 0;
            }
        }
        if (keeps(agreeing, below)) {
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
