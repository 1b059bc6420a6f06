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

LogDialect generalDialect(const DialectSample& sample)
{
    std::vector<Candidate> found;
    for (const unsigned char sep : separators) {
        if (auto c = findHeading(sample, { sep, usesQuotes(sample, sep) })) {
            found.push_back(*c);
        }
    }
    if (found.empty()) {
        return {};
    }
    // Today's reading holds for a first line with a comma that the lines below keep, unless
    // another separator splits that same line into more fields that they keep too.
    const std::string_view first = sample.line(0);
    if (first.find(',') != std::string_view::npos) {
        const std::optional<Candidate> plain = findHeading(sample, { ',', false });
        if (plain && plain->heading == 0) {
            const Candidate* wider = nullptr;
            for (const Candidate& c : found) {
                if (c.syntax.separator != ',' && c.heading == 0 && c.fields > plain->fields
                    && (!wider || c.fields > wider->fields)) {
                    wider = &c;
                }
            }
            if (!wider) {
                return {};
            }
            found = { *wider };
        } else {
            // Today's reading stays for any other split of this first line with commas.
            std::erase_if(found,
                [](const Candidate& c) { return c.syntax.separator == ',' && c.heading == 0; });
            if (found.empty()) {
                return {};
            }
        }
    }
    // The earliest heading; then the one the lines below keep best; then the most fields.
    const Candidate* best = &found.front();
    for (const Candidate& c : found) {
        const auto score
            = [](const Candidate& x) { return double(x.agreeing + 1) / double(x.below + 1); };
        if (c.heading < best->heading
            || (c.heading == best->heading
                && (score(c) > score(*best)
                    || (score(c) == score(*best) && c.fields > best->fields)))) {
            best = &c;
        }
    }
    LogDialect d;
    d.separator = char(best->syntax.separator);
    d.quoted = best->syntax.quoted;
    d.skipLines = int(best->heading);
    d.decimalMark = decimalMarkOf(sample, *best);
    d.unitsRows = sample.textRowsBelow(best->heading, best->syntax, d.decimalMark, 3);
    d.unitsRow = d.unitsRows > 0 ? 1 : 0;
    return d;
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
    for (const LoggerFormatRule& rule : loggerFormats()) {
        LogDialect d;
        d.format = rule.format;
        if (rule.recognise(sample, d)) {
            return d;
        }
    }
    return generalDialect(sample);
}

LogDialect findDialect(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileError(FileStep::Open, path, file.errorString());
    }
    // One byte more than is looked at tells whether the sample is the whole file.
    const QByteArray head = file.read(qint64(dialectSampleBytes) + 1);
    if (head.isNull() && file.error() != QFileDevice::NoError) {
        throw fileError(FileStep::Read, path, file.errorString());
    }
    return findDialect(head, std::size_t(head.size()) <= dialectSampleBytes);
}

QString loggerFormatName(LoggerFormat format)
{
    const LoggerFormatRule* rule = loggerFormatRule(format);
    return rule ? QString::fromLatin1(rule->name) : QString();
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
