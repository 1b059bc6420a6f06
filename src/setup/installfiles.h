// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// Copies the theme file and the help pages of one install folder into another, making it
/// when needed; files already there are kept. Throws Error with the system's text when a
/// folder cannot be made or a file cannot be copied.
void copyInstallFiles(const QString& from, const QString& to);

} // namespace pelorix
