// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/error.h"

#include <QString>

namespace pelorix {

/// The step on a file that failed, for the one wording of each failure.
enum class FileStep { Open, Read, Create, Write, Delete };

/// The error of a failed step: Cannot <step> file "<path>": <system text>.
Error fileError(FileStep step, const QString& path, const QString& systemText);

/// The error of a folder that could not be made: Cannot create folder "<folder>".
Error folderError(const QString& folder);

/// The error of a symbolic link the program does not write through: one of another user, in a
/// folder where others could have put it: "<link>" is a link of another user ...
Error foreignLinkError(const QString& link);

/// The error of a folder of the program's own that another user holds.
Error foreignFolderError(const QString& folder);

/// The error of a failed copy: Cannot copy "<from>" to "<to>": <system text>.
Error copyError(const QString& from, const QString& to, const QString& systemText);

} // namespace pelorix
