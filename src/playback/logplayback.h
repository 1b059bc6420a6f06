// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "playback/dockmanager.h"
#include "playback/gaugelayout.h"
#include "playback/logclock.h"
#include "playback/playbackengine.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;

namespace pelorix {

class TDockableForm;

/// The playback window: steps through the rows of the active sheet at a chosen speed and shows
/// each row in its list and on the gauge windows, one per column. Closing it only hides it.
class Tlogplayback : public QWidget {
    Q_OBJECT
public:
    /// Makes the window over session's active sheet and its 26 gauge windows, all hidden; they
    /// stay above parent's window (the main window), and only above it.
    explicit Tlogplayback(Session& session, QWidget* parent = nullptr);
    ~Tlogplayback() override;

    /// How the window fits itself to the screen once, 1000 ms after it was made.
    void setScaleToScreen(std::function<void(QWidget*, int, int)> scale);

    /// Stops, loads the active sheet and shows the window.
    void Open();
    /// Fills the lists from the active sheet and puts new hidden gauge windows in the slots of
    /// its columns; the next Tick shows row 2.
    void LoadPlayback();
    /// Shows one row on the list and on every gauge window.
    void PlaybackTick();
    /// A new visible gauge for the selected column, and the ranges of all gauges anew.
    void AddGauge();
    /// The file the gauge windows' layout is kept in when playback closes and restored from
    /// when the same columns are opened again; none (as made): no layout is kept.
    void setLayoutFile(const QString& path) { m_layoutFile = path; }
    /// The gauge windows of the columns loaded, as they stand: places, dials, hosts.
    GaugeLayout currentLayout() const;
    /// Puts the gauge windows of layout's slots where it says and docks them as it says.
    void restoreLayout(const GaugeLayout& layout);
    /// Shows row on the list and the gauges; the next Tick shows the row after it. While
    /// playing in log time, the play goes on from there.
    void seekTo(int row);
    /// Whether Play follows the log's own time (a time column is chosen) rather than Update
    /// Speed.
    bool playsInLogTime() const { return !m_clock.isEmpty(); }
    /// The steady clock in milliseconds that log-time play reads; tests give their own.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    /// A pull picked in Find Pulls: a playback on view goes to its first row.
    void showPicked(int firstRow);

    /// The gauge window of slot (column slot + 1); null where none was made yet.
    TDockableForm* gauge(int slot) const;
    int slotCount() const { return int(m_slots.size()); }
    const PlaybackEngine& engine() const { return m_engine; }
    DockManager& docks() { return m_docks; }

    // Components, named as the window's designer named them.
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QMenu* PopupMenu1;
    QAction* AddGauge1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QLabel* Label1;
    QSpinBox* SpinEdit1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;
    QLabel* StatusPanel3;
    QComboBox* TimeColumn; // "(none)", then the columns
    QComboBox* SpeedBox; // 0.5x, 1x, 2x, 4x of the log's time
    QSlider* ScrubBar; // rows 1..LastRow
    QSpinBox* RowBox;
    QPushButton* GoButton;
    QLabel* TimeLabel; // the log's time of the row shown
    QCheckBox* FollowInGrid;
    QTimer Timer1;
    QTimer Timer2;

public slots:
    void Timer1Timer();
    void Timer2Timer();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void SpinEdit1Change(int value);
    void ListBox1Click();
    void AddGauge1Click();
    /// Plays at the log's time of the chosen column, or by Update Speed for none.
    void TimeColumnChange(int index);
    void SpeedBoxChange(int index);
    void GoButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildWindow();
    void stop();
    void hideGauges();
    void showFrame(const PlaybackFrame& frame);
    /// The gauge window of slot k, made with its heading when there is none yet.
    TDockableForm* slotWindow(int k);
    /// Releases the window of slot k and puts a new hidden one there.
    TDockableForm* makeGauge(int k);
    QString headingOf(int k) const;
    /// The row last shown; 1 before any, as row 1 is on view after a load.
    int shownRow() const;
    /// Starts the log's clock at the row shown and waits for the next row's time.
    void restartClock();
    void scheduleNext(qint64 now);
    /// Whether the time column chosen gives no row a time, so nothing plays by it.
    bool givesNoTime() const;
    /// Says on the status bar that the time column chosen holds no times.
    void sayNoTime();

    /// The session's current row moved elsewhere: a loaded playback shows it.
    void followRow(int row);

    Session& m_session;
    Workbook& m_book;
    Prompts& m_prompts;
    PlaybackEngine m_engine;
    DockManager m_docks;
    // The gauge windows belong to the application, not to this window; they are released here.
    std::vector<QPointer<TDockableForm>> m_slots;
    std::function<void(QWidget*, int, int)> m_scale;
    QList<QAction*> m_keys; // F5, Ctrl+Right, Ctrl+Left
    LogClock m_clock;
    pelorix::TimeColumn m_time; // the time column chosen; col 0 for none
    int m_foundTimeColumn = 0; // the column a speed plays by, found by its name; 0 for none
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_now;
    int m_shown = 1;
    /// Keeps the layout of the gauges of the columns loaded in the layout file.
    void keepLayout();
    QString m_layoutFile;
    QStringList m_loadedColumns;
};

} // namespace pelorix
