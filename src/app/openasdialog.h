// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/prompts.h"
#include "workbook/logdialect.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace pelorix {

/// File > Open As...: how a text log is written, as the finder read its first lines, for the
/// user to correct before it is opened, with the first rows as the sheet would hold them.
class OpenAsDialog : public QDialog {
    Q_OBJECT
public:
    /// head: the first bytes of the log; trim: whether the import cuts fields; prompts show
    /// what its handlers fail with.
    OpenAsDialog(const QString& fileName, const LogHead& head, bool trim, Prompts& prompts,
        QWidget* parent = nullptr);

    /// The dialect the choices make.
    LogDialect dialect() const { return m_dialect; }

    // Components, named for the tests as for the user.
    QComboBox* SeparatorBox;
    QComboBox* DecimalBox;
    QCheckBox* QuotedBox;
    QSpinBox* SkipLinesBox;
    QComboBox* HeadingsBox;
    QSpinBox* UnitsRowsBox;
    QCheckBox* NameValueBox;
    QComboBox* TimeColumnBox;
    QComboBox* NameColumnBox;
    QComboBox* ValueColumnBox;
    QComboBox* UnitColumnBox;
    QLabel* ReadAsLabel;
    QTableWidget* Preview;

private:
    void showDialect();
    void takeChoices();
    void fillColumnBoxes();
    void showPreview();

    Prompts& m_prompts;
    LogHead m_head;
    bool m_trim;
    LogDialect m_dialect;
    LoggerFormat m_found; // the logger the finder recognised, if any
    bool m_decimalComma; // what the decimal mark box shows
    bool m_showing = false;
};

} // namespace pelorix
