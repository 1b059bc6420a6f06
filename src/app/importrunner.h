// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"
#include "workbook/logimport.h"

#include <QString>

class QWidget;

namespace pelorix {

/// Reads a log on a worker thread while the window keeps painting; after half a second a
/// progress dialog with Cancel appears.
class ImportRunner {
public:
    /// Reads path into sheet (a sheet no other thread touches meanwhile). Answers false when
    /// the user cancelled; throws Error when the file cannot be read.
    static bool run(
        QWidget* parent, Worksheet& sheet, const QString& path, const ImportOptions& options);
};

} // namespace pelorix
