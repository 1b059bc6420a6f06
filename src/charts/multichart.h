// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartdata.h"
#include "core/session.h"

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QCPAxis;
class QCPGraph;
class QCPItemLine;
class QCPPainter;
class QCustomPlot;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class QTimer;

namespace pelorix {

/// The multi-chart view: five stacked charts of up to four series each over one scale of sheet
/// rows, a cursor line across all five and every charted value at the cursor's row beside its
/// chart. Made once, hidden; filled and shown by BuildCharts.
class TMultiChart : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int charts = 5;

    /// The view over session's active sheet; the session's prompts show its notices and
    /// failures.
    explicit TMultiChart(Session& session, QWidget* parent = nullptr);

    /// How the view fits itself to the screen, 1000 ms after creation.
    void setScaleToScreen(std::function<void(QWidget*, int, int)> scale);

    /// Charts the columns named in the five boxes, overlaid or in stacked quarters, with
    /// points + 1 rows in view, and shows the view; box 1 empty shows a notice instead.
    void BuildCharts(const std::array<QStringList, charts>& names, bool overlaid, int points);
    /// Leaves the four series of chart (1..5) without points; labels stay.
    void clearSeries(int chart);
    /// Leaves all twenty series without points.
    void clearAllSeries();

    /// The cursor line and read-out for a mouse at X, Y in chart coordinates; the row under it
    /// becomes the session's current row unless the cursor is held.
    void Chart1MouseMove(int X, int Y);
    /// The row the cursor stands on (from 1); 0 while it stands on none.
    int cursorRow() const { return m_cursorRow; }
    /// Whether a click holds the cursor on its row, so that moving the mouse leaves it there.
    bool cursorHeld() const { return m_held; }
    /// Writes the view as a picture file: kind "BMP" (".bmp" appended, also to the clipboard),
    /// "PNG", "SVG" or "PDF". The picture carries the log's name, the charts with their axes,
    /// the series' names and values, and no scroll bar. Throws Error when the file cannot be
    /// written.
    void exportView(const QString& fileName, const QString& kind);
    /// The size of the exported picture: the five charts and the title above them.
    QSize exportSize() const;

    /// Shows rows firstRow..lastRow in all five charts, each series scaled to its values there.
    void showRows(int firstRow, int lastRow);
    /// A pull picked in Find Pulls: its filter, and its rows in view once there is a build.
    void showPicked(int firstRow, int lastRow, const QString& filter);

    QCustomPlot* chart(int k) const { return m_charts[std::size_t(k - 1)]; }
    QCPGraph* series(int n) const { return m_series[std::size_t(n - 1)]; }
    QLabel* label(int n) const { return m_labels[std::size_t(n - 1)]; }
    int CursorX = -1;
    int CursorY = -1;

    // Components, named as the view's designer named them.
    QWidget *Panel1, *Panel2, *Panel3, *Panel4, *Panel5;
    QCustomPlot *Chart1, *Chart2, *Chart3, *Chart4, *Chart5;
    QCPGraph *Series1, *Series2, *Series3, *Series4, *Series5, *Series6, *Series7, *Series8,
        *Series9, *Series10, *Series11, *Series12, *Series13, *Series14, *Series15, *Series16,
        *Series17, *Series18, *Series19, *Series20;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label18,
        *Label19, *Label20, *Label21, *Label22, *Label23, *Label24, *Label25, *Label26, *Label27,
        *Label28, *Label29, *Label30, *Label31, *Label32, *Label33, *Label34, *Label35, *Label36,
        *Label37, *Label38, *Label39, *Label40;
    QScrollBar *ChartScrollBar1, *ChartScrollBar2, *ChartScrollBar3, *ChartScrollBar4,
        *ChartScrollBar5;
    QFileDialog* SaveDialog1;
    QTimer* Timer1;
    QAction* ExporttoJPEG1;
    QAction* ExportPng;
    QAction* ExportSvg;
    QAction* ExportPdf;
    QLineEdit* FilterEdit;
    QPushButton* FilterButton;
    QLabel* FilterFault;
    QCheckBox* SameScale;
    QAction* FollowInGrid;
    QLabel* CursorLabel; // the cursor's row, under the first chart's names

public slots:
    void Chart1AfterDraw();
    void Chart1DblClick();
    void Chart2DblClick();
    void Chart3DblClick();
    void Chart4DblClick();
    void Chart5DblClick();
    void ChartScrollBar1Change();
    void ExporttoJPEG1Click();
    void Timer1Timer();
    /// Leaves out of every chart the rows that fail the filter typed, or shows its fault.
    void applyFilter();
    /// All series of a chart on one axis, drawn and titled, or each on its own.
    void setSameScale(bool same);

private:
    void FormCreate();
    void buildPanel(int k);
    void openEditor(int k);
    void askExport(const QString& kind);
    void scrollChart(int k, int position);
    void replotAll();
    void drawCursorLine(int x);
    void paintExport(QCPPainter& painter);
    void setExportAxes(bool on);
    void setValueRanges();
    int titleHeight() const;
    /// Stands the line on row's point in every chart, where replots keep it.
    void placeRowLine(int row);
    /// Writes every charted value of point index beside its chart.
    void readOut(int index);
    /// The number of points in chart 1's longest series: the rows the cursor can stand on.
    int cursorRows() const;
    /// Whether the charts show the sheet that is active, whose rows the session's row counts.
    bool chartsActiveSheet() const;
    void setCursorRow(int row);
    /// The session's current row moved: the cursor follows, the charts scroll to it.
    void followRow(int row);
    void toggleHold(QPoint at);
    void chartPress(QMouseEvent* event);
    void chartRelease(QMouseEvent* event);
    void showCursorLabel();

    Session& m_session;
    Workbook& m_book;
    Prompts& m_prompts;
    std::function<void(QWidget*, int, int)> m_scale;
    std::array<QCustomPlot*, charts> m_charts {};
    std::array<QCPGraph*, charts * seriesPerChart> m_series {};
    std::array<QLabel*, charts * 2 * seriesPerChart> m_labels {};
    std::array<QScrollBar*, charts> m_bars {};
    std::array<QCPItemLine*, charts> m_cursor {};
    // Per series: the texts of its text cells (chart 4 keeps none).
    std::array<TextMarks, charts * seriesPerChart> m_marks;
    int m_points = 99;
    int m_longest = 1;
    bool m_overlaid = false;
    QString m_exportKind;
    QString m_logName;
    // Per series: its sheet column (0: none), the span of its values, what the filter hid.
    std::array<int, charts * seriesPerChart> m_cols {};
    std::array<ValueSpan, charts * seriesPerChart> m_spans {};
    std::array<std::vector<double>, charts * seriesPerChart> m_hidden;
    RowMask m_mask; // the filter's mask in force over every series
    // The sheet charted by the last build: only compared with the active one.
    const Worksheet* m_chartSheet = nullptr;
    int m_cursorRow = 0;
    bool m_held = false;
    bool m_lineOnRow = false; // the line marks m_cursorRow and outlasts replots
    // A press that is a click while the mouse stays put.
    bool m_clicking = false;
    QPoint m_pressAt;
    // A double-click is two clicks: the hold goes back to what it was before the first.
    qint64 m_lastToggle = 0;
    bool m_heldBeforeClicks = false;
};

} // namespace pelorix
