// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// Makes programPath the user's opener of ".csv" files, without a question or a message. On
/// Windows the keys .csv\shell\open\command and .csv\DefaultIcon under HKEY_CLASSES_ROOT;
/// elsewhere the desktop entry pelorix2.desktop in the user's applications folder and text/csv
/// set to it in the user's mimeapps.list, whose other lines are kept as they are. Each file is
/// written whole or not at all; throws Error with the system's text on failure.
void registerCsvAssociation(const QString& programPath);

} // namespace pelorix
