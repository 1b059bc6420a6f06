// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/chartfiles.h"

namespace pelorix {

// Completes a chosen file name; the dot is compared too, so "mycsv" becomes "mycsv.csv" while
// "a.CSV" stays.
QString withSuffix(const QString& name, const QString& suffix)
{
    const QString dotted = QLatin1Char('.') + suffix;
    if (name.endsWith(dotted, Qt::CaseInsensitive)) {
        return name;
    }
    return name + dotted;
}

} // namespace pelorix
