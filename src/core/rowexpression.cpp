// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/rowexpression.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <muParser.h>

namespace pelorix {

namespace {

constexpr double noValue = std::numeric_limits<double>::quiet_NaN();

// The operators, so that no value (NaN) stays no value: a comparison or a logic operation with
// it is none either, where the plain ones would answer 0 or 1, and a division by zero gives
// none rather than an infinity that compares.
bool eitherNaN(double a, double b) { return std::isnan(a) || std::isnan(b); }
double add(double a, double b) { return a + b; }
double subtract(double a, double b) { return a - b; }
double multiply(double a, double b) { return a * b; }
double divide(double a, double b) { return b == 0 ? noValue : a / b; }
double power(double a, double b) { return std::pow(a, b); }
double less(double a, double b) { return eitherNaN(a, b) ? noValue : double(a < b); }
double lessEqual(double a, double b) { return eitherNaN(a, b) ? noValue : double(a <= b); }
double greater(double a, double b) { return eitherNaN(a, b) ? noValue : double(a > b); }
double greaterEqual(double a, double b) { return eitherNaN(a, b) ? noValue : double(a >= b); }
double equal(double a, double b) { return eitherNaN(a, b) ? noValue : double(a == b); }
double notEqual(double a, double b) { return eitherNaN(a, b) ? noValue : double(a != b); }
double logicAnd(double a, double b) { return eitherNaN(a, b) ? noValue : double(a != 0 && b != 0); }
double logicOr(double a, double b) { return eitherNaN(a, b) ? noValue : double(a != 0 || b != 0); }
double logicNot(double a) { return std::isnan(a) ? noValue : double(a == 0); }

// The parser's name of the variable that stands for a sheet column.
std::string variableName(int col) { return "_col" + std::to_string(col) + "_"; }

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A parser with our operators in place of the built-in ones, at their precedences.
std::unique_ptr<mu::Parser> makeParser()
{
    auto parser = std::make_unique<mu::Parser>();
    parser->EnableBuiltInOprt(false);
    parser->DefineOprt("+", add, mu::prADD_SUB, mu::oaLEFT, true);
    parser->DefineOprt("-", subtract, mu::prADD_SUB, mu::oaLEFT, true);
    parser->DefineOprt("*", multiply, mu::prMUL_DIV, mu::oaLEFT, true);
    parser->DefineOprt("/", divide, mu::prMUL_DIV, mu::oaLEFT, true);
    parser->DefineOprt("^", power, mu::prPOW, mu::oaRIGHT, true);
    parser->DefineOprt("<", less, mu::prCMP, mu::oaLEFT, true);
    parser->DefineOprt("<=", lessEqual, mu::prCMP, mu::oaLEFT, true);
    parser->DefineOprt(">", greater, mu::prCMP, mu::oaLEFT, true);
    parser->DefineOprt(">=", greaterEqual, mu::prCMP, mu::oaLEFT, true);
    parser->DefineOprt("==", equal, mu::prCMP, mu::oaLEFT, true);
    parser->DefineOprt("!=", notEqual, mu::prCMP, mu::oaLEFT, true);
    parser->DefineOprt("&&", logicAnd, mu::prLAND, mu::oaLEFT, true);
    parser->DefineOprt("||", logicOr, mu::prLOR, mu::oaLEFT, true);
    // Below the comparisons, so "not [A] > 3" reads as "not ([A] > 3)".
    parser->DefineInfixOprt("!", logicNot, mu::prLOGIC);
    return parser;
}

} // namespace

int columnNamed(const Worksheet& sheet, const QString& name)
{
    const int cols = sheet.usedCols();
    QStringList headings;
    headings.reserve(cols);
    for (int c = 1; c <= cols; ++c) {
        headings << sheet.ColumnHeading(c);
    }
    const QString trimmed = name.trimmed();
    for (int pass = 0; pass < 3; ++pass) {
        for (int c = 1; c <= cols; ++c) {
            const QString& h = headings[c - 1];
            const bool match = pass == 0 ? h == name
                : pass == 1              ? h.trimmed() == trimmed
                                         : h.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0;
            if (match && !h.trimmed().isEmpty()) {
                return c;
            }
        }
    }
    return 0;
}

std::vector<double> numberColumn(const Worksheet& sheet, int col, int rows)
{
    std::vector<double> values(std::size_t(std::max(rows, 0)), noValue);
    ColumnReader cells(sheet, col);
    for (int r = 1; r <= rows; ++r) {
        const Cell cell = cells.at(r);
        if (cell.isNumber()) {
            values[std::size_t(r - 1)] = cell.number();
        }
    }
    return values;
}

RowExpression::RowExpression(const QString& text, const Worksheet& sheet)
    : m_text(text)
{
    // The text as the parser reads it, and for each of its characters the index of the
    // character of text it came from, so that the parser's faults point into what was typed.
    std::vector<int> origin;
    auto put = [&](const std::string& s, int from) {
        m_translated += s;
        origin.insert(origin.end(), s.size(), from);
    };
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'[') {
            const int close = int(text.indexOf(u']', i + 1));
            if (close < 0) {
                throw ExpressionError(
                    QStringLiteral("Missing \"]\" after the column name at position %1").arg(i + 1),
                    i);
            }
            const QString name = text.mid(i + 1, close - i - 1);
            if (name.trimmed().isEmpty()) {
                throw ExpressionError(
                    QStringLiteral("Column name missing in \"[]\" at position %1").arg(i + 1), i);
            }
            const int col = columnNamed(sheet, name);
            if (col == 0) {
                throw ExpressionError(
                    QStringLiteral("Unknown column \"[%1]\" at position %2").arg(name).arg(i + 1),
                    i);
            }
            if (std::find(m_columns.begin(), m_columns.end(), col) == m_columns.end()) {
                m_columns.push_back(col);
            }
            put(' ' + variableName(col) + ' ', i);
            i = close + 1;
        } else if (c.isLetter() || c == u'_') {
            int end = i;
            while (end < n && isWordChar(text[end])) {
                ++end;
            }
            const QString word = text.mid(i, end - i);
            const QString lower = word.toLower();
            if (lower == QLatin1String("and")) {
                put(" && ", i);
            } else if (lower == QLatin1String("or")) {
                put(" || ", i);
            } else if (lower == QLatin1String("not")) {
                put(" ! ", i);
            } else if (lower == QLatin1String("row")) {
                put(" _row_ ", i);
                m_readsRow = true;
            } else {
                put(word.toStdString(), i);
            }
            i = end;
        } else if (c == u'=') {
            const QChar before = i > 0 ? text[i - 1] : QChar();
            const QChar after = i + 1 < n ? text[i + 1] : QChar();
            if (QStringView(u"+-*/").contains(before)) {
                // An assignment would change the column's numbers as the rows are read.
                throw ExpressionError(
                    QStringLiteral("Unexpected operator \"%1=\" at position %2").arg(before).arg(i),
                    i - 1);
            }
            if (QStringView(u"<>!=").contains(before) || after == u'=') {
                put("=", i);
            } else {
                put("==", i); // a single "=" compares, as tuners write it
            }
            ++i;
        } else {
            put(QString(c).toStdString(), i);
            ++i;
        }
    }

    if (m_translated.find_first_not_of(' ') == std::string::npos) {
        throw ExpressionError(QStringLiteral("The expression is empty"), -1);
    }
    // Read once now, over a row of zeros, so that faults show when the text is given.
    std::vector<double> zeros(m_columns.size() + 1, 0.0);
    try {
        auto parser = makeParser();
        parser->DefineVar("_row_", &zeros.back());
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            parser->DefineVar(variableName(m_columns[k]), &zeros[k]);
        }
        parser->SetExpr(m_translated);
        int results = 0;
        parser->Eval(results);
        if (results != 1) {
            throw ExpressionError(QStringLiteral("One expression only, not a list"), -1);
        }
    } catch (const mu::Parser::exception_type& e) {
        QString message = QString::fromStdString(e.GetMsg());
        static const QRegularExpression place(
            QStringLiteral("\\s*(found\\s+)?at position -?\\d+\\.?$"));
        message.remove(place);
        if (message.endsWith(u'.')) {
            message.chop(1);
        }
        static const QRegularExpression variable(QStringLiteral("_col(\\d+)_"));
        for (auto m = variable.globalMatch(message); m.hasNext();) {
            const auto match = m.next();
            const int col = match.captured(1).toInt();
            message.replace(match.captured(0), u'[' + sheet.ColumnHeading(col) + u']');
        }
        if (e.GetCode() == mu::ecUNASSIGNABLE_TOKEN) {
            // The parser hands the rest of the text as the token; the word or the run of
            // operator signs it begins with is what it stumbled on.
            const QString rest = QString::fromStdString(e.GetToken()).trimmed();
            qsizetype end = 0;
            const bool word = !rest.isEmpty() && isWordChar(rest[0]);
            while (end < rest.size() && !rest[end].isSpace() && isWordChar(rest[end]) == word) {
                ++end;
            }
            const QString token = rest.left(std::max<qsizetype>(end, 1));
            message = word && columnNamed(sheet, token) != 0
                ? QStringLiteral("Column names go in brackets: [%1]").arg(token)
                : word ? QStringLiteral("Unknown name \"%1\"").arg(token)
                       : QStringLiteral("Unexpected \"%1\"").arg(token);
        }
        int position = -1;
        const int at = int(e.GetPos());
        if (at >= 0 && at < int(origin.size())) {
            position = origin[std::size_t(at)];
        } else if (at >= int(origin.size()) && !origin.empty()) {
            position = n; // the end of what was typed
        }
        if (position >= 0) {
            message += QStringLiteral(" at position %1").arg(position + 1);
        }
        throw ExpressionError(message, position);
    }
}

RowExpression::~RowExpression() = default;
RowExpression::RowExpression(RowExpression&&) noexcept = default;
RowExpression& RowExpression::operator=(RowExpression&&) noexcept = default;

std::vector<double> RowExpression::values(const Worksheet& sheet, int rows) const
{
    rows = std::max(rows, 0);
    std::vector<std::vector<double>> inputs;
    inputs.reserve(m_columns.size());
    for (int col : m_columns) {
        inputs.push_back(numberColumn(sheet, col, rows));
    }
    std::vector<double> results(std::size_t(rows), noValue);
    if (rows == 0) {
        return results;
    }
    std::vector<double> rowNumbers(m_readsRow ? std::size_t(rows) : 1, 0.0);
    if (m_readsRow) {
        for (int r = 0; r < rows; ++r) {
            rowNumbers[std::size_t(r)] = r + 1;
        }
    }
    try {
        auto parser = makeParser();
        parser->DefineVar("_row_", rowNumbers.data());
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            // Over many rows each variable is read as an array, one element per row.
            parser->DefineVar(variableName(m_columns[k]), inputs[k].data());
        }
        parser->SetExpr(m_translated);
        parser->Eval(results.data(), rows);
    } catch (const mu::Parser::exception_type& e) {
        // The text was read when the expression was made; only a failure of the parser
        // itself gets here.
        throw ExpressionError(QString::fromStdString(e.GetMsg()), -1);
    }
    for (std::size_t r = 0; r < results.size(); ++r) {
        bool valued = std::isfinite(results[r]);
        for (std::size_t k = 0; valued && k < inputs.size(); ++k) {
            valued = !std::isnan(inputs[k][r]);
        }
        if (!valued) {
            results[r] = noValue;
        }
    }
    return results;
}

RowMask RowExpression::passes(const Worksheet& sheet, int rows) const
{
    const std::vector<double> v = values(sheet, rows);
    RowMask mask(v.size());
    for (std::size_t r = 0; r < v.size(); ++r) {
        // NaN, the row without a value, compares unequal to 0 but passes no filter.
        mask[r] = !std::isnan(v[r]) && v[r] != 0 ? 1 : 0;
    }
    return mask;
}

RowFilter::RowFilter(const QString& text, const Worksheet& sheet)
{
    if (!text.trimmed().isEmpty()) {
        m_expression.emplace(text, sheet);
    }
}

RowMask RowFilter::passes(const Worksheet& sheet, int rows) const
{
    return m_expression ? m_expression->passes(sheet, rows) : RowMask();
}

} // namespace pelorix
