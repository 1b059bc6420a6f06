// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

namespace pelorix {

/// The leading number of a text: blanks, sign, digits, optional "." and fraction, optional
/// exponent. Never fails: 0 when the text does not begin with a number. "." is always the
/// separator, whatever the locale.
double ValueOfText(std::string_view text);
double ValueOfText(QStringView text);

/// The import's number test: the value when the whole field is a number
/// (-?digits[.digits][(e|E)[+-]digits]), finite and not -90000; otherwise nothing.
std::optional<double> wholeNumber(std::string_view field);
std::optional<double> wholeNumber(QStringView field);
/// The same test for hot loops: true, with value set, when the field is such a number.
bool wholeNumber(std::string_view field, double& value);

/// A number as the grid shows it: %.15g with "." (12.5, 1000, 1e+20).
QString numberText(double value);
/// Same, appended to a byte buffer; answers the number of bytes appended.
int appendNumberText(char* out, double value);
/// A number in the pattern "#,##0.###": "," between thousands, "." before at most three
/// decimals, no trailing zeros, never the locale's signs. A half rounds away from zero on the
/// number's 15-digit decimal text (1.0005 gives 1.001); infinities and NaN keep numberText.
QString formatMarkValue(double value);

/// A whole decimal number of 32 bits, blanks around it allowed; otherwise an Error with the
/// invalid-integer text.
int textToInt(const QString& text);

/// A gauge's number of a cell text: -90000 when the text is empty, does not begin with "-" or a
/// digit, has no digit after its "-", or is too large for a double; otherwise its leading
/// number ("." always the separator).
double GaugeNumber(QStringView text);

} // namespace pelorix
