// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings.h"
#include "core/workbook.h"
#include "workbook/logimport.h"

#include <QString>

namespace pelorix {

/// Imports log into sheet 1 of book as the program does; false (the error told through
/// prompts) when it cannot be read.
inline bool importInto(Workbook& book, const QString& log, Prompts& prompts)
{
    Worksheet sheet;
    InstallRec settings;
    if (!reportErrors(prompts, [&] {
            readLog(sheet, log, {});
            finishImport(sheet, settings, prompts);
        })) {
        return false;
    }
    book.replaceContents(1, std::move(sheet));
    return true;
}

} // namespace pelorix
