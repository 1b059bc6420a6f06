// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/bintable.h"
#include "core/session.h"

#include <QColor>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace pelorix {

/// The colour of a cell whose value lies at t (0..1) of the table's range: blue, green,
/// yellow, red.
QColor binColour(double t);

/// The key beside the table: the colours from the lowest to the highest value shown.
class ColourKey : public QWidget {
    Q_OBJECT
public:
    explicit ColourKey(QWidget* parent = nullptr);
    /// The range the colours stand for; an empty text for no table.
    void setRange(const QString& low, const QString& high);
    QSize sizeHint() const override { return { 70, 200 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_low;
    QString m_high;
};

/// The "Table" window: a statistic of a Z column in bins of an X and a Y column of the active
/// sheet, rows filtered; cells coloured by value with their counts, those with fewer rows than
/// the user's minimum greyed. Copies as tab-separated text, saves as CSV. Freed when closed.
class TBinTableWindow : public QWidget {
    Q_OBJECT
public:
    explicit TBinTableWindow(Session& session, QWidget* parent = nullptr);

    /// The table last built.
    const BinTable& table() const { return m_table; }
    /// Writes the table last built as CSV; throws Error when the file cannot be written.
    void saveCsv(const QString& path) const;

    QComboBox *XColumn, *YColumn, *ZColumn, *Statistic;
    QSpinBox *XBins, *YBins, *MinimumCount;
    QLineEdit *XEdges, *YEdges, *FilterEdit;
    QPushButton *BuildButton, *CopyButton, *SaveButton;
    QLabel* FaultLabel;
    QLabel* TitleLabel;
    QTableWidget* TableGrid;
    ColourKey* Key;

public slots:
    /// Builds the table from the window's choices, or shows why it cannot.
    void buildTable();
    /// The table as tab-separated text to the clipboard.
    void copyTable();
    /// Asks for a file and saves the table as CSV.
    void saveTable();
    /// Shows the table last built with the statistic and minimum chosen now.
    void showTable();

private:
    Workbook& m_book;
    Prompts& m_prompts;
    BinTable m_table;
};

} // namespace pelorix
