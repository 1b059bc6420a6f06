// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace pelorix {

// Tab-separated text as spreadsheet programs put it on the clipboard: a tab between fields, a
// line end between rows, and a field holding either, or a quote, in quotes.

/// Appends field to out, quoted where it must be (a quote in it doubled).
void appendTabField(QString& out, QStringView field);

/// Splits tab-separated rows; calls put(row, column, field) from 0, 0 for every field.
template <class Put> void splitTabFields(QStringView text, Put&& put)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    int row = 0;
    int col = 0;
    QString quoted;
    auto isLineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (i < n) {
        bool taken = false;
        if (text[i] == QLatin1Char('"')) {
            // A quoted field: up to the quote not followed by another; doubled quotes
            // stand for one. Anything after the closing quote up to the separator stays.
            quoted.clear();
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        quoted += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text[j];
                ++j;
            }
            if (closed) {
                const qsizetype restStart = j;
                while (j < n && text[j] != QLatin1Char('\t') && !isLineEnd(text[j])) {
                    ++j;
                }
                quoted += text.mid(restStart, j - restStart);
                put(row, col, QStringView(quoted));
                i = j;
                taken = true;
            }
            // A quote that never closes is taken as an ordinary character.
        }
        if (!taken) {
            qsizetype j = i;
            while (j < n && text[j] != QLatin1Char('\t') && !isLineEnd(text[j])) {
                ++j;
            }
            put(row, col, text.mid(i, j - i));
            i = j;
        }
        if (i >= n) {
            break;
        }
        if (text[i] == QLatin1Char('\t')) {
            ++i;
            ++col;
            if (i == n) {
                put(row, col, QStringView());
            }
            continue;
        }
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            ++i;
        }
        ++i;
        ++row;
        col = 0;
    }
}

} // namespace pelorix
