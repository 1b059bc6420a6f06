// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"
#include "core/workbook.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pelorix {

/// A flag per sheet row, [row - 1]: 1 where the row passes a filter. An empty mask stands for
/// no filter: every row passes.
using RowMask = std::vector<std::uint8_t>;

/// An expression that cannot be read: the text says what and where, position is the index of
/// the offending character in the expression's text (-1 when it names no place).
class ExpressionError : public Error {
public:
    ExpressionError(const QString& text, int position)
        : Error(text)
        , m_position(position)
    {
    }
    int position() const { return m_position; }

private:
    int m_position;
};

/// The first column that answers to name: its heading as it stands, else without the blanks
/// around it, else without regard to case. 0 when none does.
int columnNamed(const Worksheet& sheet, const QString& name);

/// The numbers of rows 1..rows of a column: a number cell's number; NaN for a text or empty
/// cell, which holds no value.
std::vector<double> numberColumn(const Worksheet& sheet, int col, int rows);

/// An expression over the columns of a sheet, each named by its heading in brackets:
/// "[TPS] > 90 and [RPM] > 2000", "[AFR] / 14.7", "[STFT] + [LTFT]". Arithmetic, comparisons,
/// "and", "or", "not" (or &&, ||, !), "a ? b : c" and the usual functions (abs, min, max,
/// sqrt, ...); "row" is the row's number; a single "=" compares. Evaluated row by row over numbers:
/// a row where a column it reads holds text or nothing has no value, and so has one where a
/// division by zero occurs (comparisons and logic with no value give none either).
class RowExpression {
public:
    /// Reads text against the headings of sheet. Throws ExpressionError for an unknown
    /// column or any other fault, naming the position (counted from 1) in its text.
    RowExpression(const QString& text, const Worksheet& sheet);
    ~RowExpression();
    RowExpression(RowExpression&&) noexcept;
    RowExpression& operator=(RowExpression&&) noexcept;

    const QString& text() const { return m_text; }
    /// The sheet columns the expression reads, each once, in the order first named.
    const std::vector<int>& columns() const { return m_columns; }

    /// The value on each of rows 1..rows; NaN where the row has no value or the result is not
    /// a finite number (a division by zero).
    std::vector<double> values(const Worksheet& sheet, int rows) const;
    /// Whether each of rows 1..rows passes: its value is a number other than 0.
    RowMask passes(const Worksheet& sheet, int rows) const;

private:
    QString m_text;
    std::string m_translated; // the text as the parser reads it: columns as variables
    std::vector<int> m_columns;
    bool m_readsRow = false;
};

/// A filter typed by the user: an empty text passes every row.
class RowFilter {
public:
    RowFilter() = default;
    /// Reads text against sheet's headings; throws ExpressionError as RowExpression does.
    RowFilter(const QString& text, const Worksheet& sheet);

    bool isEmpty() const { return !m_expression.has_value(); }
    QString text() const { return m_expression ? m_expression->text() : QString(); }
    /// The flags of rows 1..rows; an empty mask for an empty filter.
    RowMask passes(const Worksheet& sheet, int rows) const;

private:
    std::optional<RowExpression> m_expression;
};

/// Whether row (from 1) passes a mask; rows past its end pass only an empty one.
inline bool passesRow(const RowMask& mask, int row)
{
    return mask.empty() || (row >= 1 && std::size_t(row) <= mask.size() && mask[row - 1]);
}

} // namespace pelorix
