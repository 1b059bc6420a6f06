// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace pelorix {

/// Where the About box's links lead.
struct AboutLinks {
    QString makerHomePage = QStringLiteral("https://kestrelforge.example/");
    QString productPage = QStringLiteral("https://kestrelforge.example/software/pelorix/");
    QString otherProductPage = QStringLiteral("https://tunerstoolbox.example/tools/pelorix.html");
    QString authorMail = QStringLiteral("mailto:pelorix@kestrelforge.example");
};

} // namespace pelorix
