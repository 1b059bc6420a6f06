// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/parameterpaths.h"

#include <QDir>

namespace pelorix {

// Keeps the order and number of the parameters. Against folder "/a/b", "../x.csv" becomes
// "/a/x.csv"; a name already absolute is only cleaned of "." and ".." parts.
QStringList absoluteParameters(const QStringList& parameters, const QString& folder)
{
    QStringList result;
    result.reserve(parameters.size());
    const QDir base(folder);
    for (const QString& p : parameters) {
        if (p.isEmpty() || p.compare(QLatin1String("-PLAY"), Qt::CaseInsensitive) == 0) {
            result << p;
        } else {
            result << QDir::cleanPath(base.absoluteFilePath(p));
        }
    }
    return result;
}

} // namespace pelorix
