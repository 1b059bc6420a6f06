// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/mainwindow.h"

#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

namespace pelorix {

/// Writes the trend report of the sheet in view to path as the user does (Convert to HTML, the
/// save dialog answered with path) and waits up to timeoutMs for the report pane's text to
/// hold expected; answers that text, empty when it did not come.
inline QString writeReportAndShow(
    TForm1& form, const QString& path, const QString& expected, int timeoutMs = 30000)
{
    QTimer::singleShot(0, &form, [&form, path] {
        form.SaveDialog1->selectFile(path);
        static_cast<QDialog*>(form.SaveDialog1)->accept();
    });
    form.BitBtn2->click();
    // The pane answers later, maybe after the wait: the text outlives this call.
    auto shown = std::make_shared<QString>();
    const bool came = QTest::qWaitFor(
        [&] {
            if (!form.WebBrowser1) {
                return false;
            }
            form.WebBrowser1->page()->toPlainText([shown](const QString& text) { *shown = text; });
            QTest::qWait(50);
            return shown->contains(expected);
        },
        timeoutMs);
    return came ? *shown : QString();
}

} // namespace pelorix
