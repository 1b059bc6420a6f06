// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartdata.h"
#include "charts/chartsetup.h"
#include "core/session.h"

#include <QColor>
#include <QMainWindow>
#include <array>
#include <functional>
#include <utility>

class QAction;
class QCheckBox;
class QDockWidget;
class QTableWidget;
class QCPAxis;
class QCPGraph;
class QCPItemLine;
class QCPItemRect;
class QCPPainter;
class QCustomPlot;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTimer;
class QWheelEvent;

namespace pelorix {

/// The multi-chart view: five stacked charts of up to four series each over one scale of sheet
/// rows, a cursor line across all five and every charted value at the cursor's row beside its
/// chart. Made once, hidden; filled and shown by BuildCharts.
class TMultiChart : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int charts = stackedCharts;

    /// The view over session's active sheet; the session's prompts show its notices and
    /// failures.
    explicit TMultiChart(Session& session, QWidget* parent = nullptr);

    /// How the view fits itself to the screen, 1000 ms after creation.
    void setScaleToScreen(std::function<void(QWidget*, int, int)> scale);

    /// Charts the columns named in the five boxes, overlaid or in stacked quarters, with
    /// points + 1 rows in view, and shows the view; box 1 empty shows a notice instead.
    /// The columns are those of the active sheet; the row offsets stay as they are.
    void BuildCharts(const std::array<QStringList, charts>& names, bool overlaid, int points);
    /// BuildCharts of a setup whose boxes may name columns of other open sheets: each such run
    /// is drawn against its own rows in a lighter shade, moved by its chart's row offset.
    void BuildCharts(const ChartSetup& setup);
    /// The rows by which chart k's (1..5) runs of other sheets are moved: row r of such a run
    /// stands at row r + offset of the active sheet's.
    int rowOffset(int k) const { return m_offsets[std::size_t(k - 1)]; }
    /// Moves chart k's runs of other sheets to offset and reads out the cursor's row anew.
    void setRowOffset(int k, int offset);
    /// Where the rows stand along the x axis: the rows, or the x column of the last build.
    const RowScale& rowScale() const { return m_rowScale; }
    /// The rows in view: the first row's point index and the points after it.
    RowWindow rowWindow() const;
    /// Shows window's rows in all five charts.
    void setRowWindow(RowWindow window);
    /// Selects rows firstRow..lastRow (either order) of the active sheet: shaded on every chart,
    /// each charted series' statistics over them in the table beside the charts.
    void selectRange(int firstRow, int lastRow);
    /// Takes the range and its table away.
    void clearRange();
    /// The rows selected, first and last; 0, 0 for none.
    std::pair<int, int> selectedRange() const { return m_range; }
    /// The statistics table as tab-separated text, as Copy puts it on the clipboard.
    QString statisticsText() const;
    /// Zooms all five charts by factor (below 1: closer) about point index anchor, which keeps
    /// its place: from 20 rows to the whole log.
    void zoomAt(double anchor, double factor);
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
    QLabel* XValueLabel; // the x column's value at the cursor, right of the scroll bar
    QDockWidget* StatsDock; // "Range Statistics", shown while rows are selected
    QLabel* StatsRange;
    QTableWidget* StatsTable;
    QPushButton* StatsCopy;
    QPushButton* StatsClear;
    // Per chart, shown while it holds a run of another sheet: that run's row offset.
    QSpinBox *OffsetBox1, *OffsetBox2, *OffsetBox3, *OffsetBox4, *OffsetBox5;

signals:
    /// Chart k's row offset changed, by its spin box or an Alt+drag.
    void rowOffsetChanged(int k, int offset);
    /// A zoom changed how many points follow the first row in view.
    void pointsInViewChanged(int points);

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
    /// The number of points in chart 1's longest series of the active sheet: the rows the
    /// session's row can stand on.
    int cursorRows() const;
    /// Whether the charts show the sheet that is active, whose rows the session's row counts.
    bool chartsActiveSheet() const;
    void setCursorRow(int row);
    /// The session's current row moved: the cursor follows, the charts scroll to it.
    void followRow(int row);
    void toggleHold(QPoint at);
    void chartPress(int k, QMouseEvent* event);
    void chartMove(int k, QMouseEvent* event);
    void chartRelease(int k, QMouseEvent* event);
    void chartWheel(int k, QWheelEvent* event);
    void buildStatsDock();
    /// The point index under x of chart k, held within the rows in view.
    int indexAt(int k, int x) const;
    void shadeRange();
    /// The table worked anew over the same rows, after the series or their offsets changed.
    void refreshRange();
    /// The keys of a run of another sheet: its point i at the active sheet's row i + offset.
    void rekey(std::size_t s);
    /// The rows the scroll bar moves over: every point of every series.
    void fitScrollRange();
    /// A sheet was closed: the runs drawn from it go from the charts.
    void dropClosedRuns();
    /// Leaves series s as a build leaves a series without a column: one point (0, 0).
    void emptySeries(std::size_t s);
    /// Draws series s in its position's colour, or lighter as the run of another sheet.
    void shadeSeries(std::size_t s, bool other);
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
    // Per series: the sheet its column is of, whether that is another run, the series its
    // read-out is compared with (-1: none), its colour before it was drawn lighter.
    std::array<const Worksheet*, charts * seriesPerChart> m_sheets {};
    std::array<bool, charts * seriesPerChart> m_other {};
    std::array<int, charts * seriesPerChart> m_partner {};
    std::array<QColor, charts * seriesPerChart> m_ownColours {};
    std::array<int, charts> m_offsets {};
    std::array<QCPItemRect*, charts> m_shades {};
    std::pair<int, int> m_range { 0, 0 };
    bool m_rangeDrag = false;
    int m_rangeStart = 0; // the point index a Shift+drag began on
    RowScale m_rowScale;
    int m_xCol = 0; // the column the x axis is taken from; 0: the rows
    std::array<QSpinBox*, charts> m_offsetBoxes {};
    // An Alt+drag moving a chart's runs: the chart (0: none), where it began.
    int m_offsetDrag = 0;
    int m_dragStartX = 0;
    int m_dragStartOffset = 0;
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
