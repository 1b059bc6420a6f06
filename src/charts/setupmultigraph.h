// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "charts/chartsetup.h"
#include "core/session.h"

#include <QDialog>
#include <QListWidget>
#include <QSpinBox>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace pelorix {

class TMultiChart;

/// The list of logged values: a drag carries the heading itself, so a drop on another setup
/// window's box gets the name that was dragged.
class HeadingList : public QListWidget {
    Q_OBJECT
public:
    static const QString mimeType;
    /// The sheet of another run the dragged heading belongs to, as a number of this process.
    static const QString sheetMimeType;
    /// What an item keeps beside its text: the heading, and the sheet of another run.
    static constexpr int nameRole = Qt::UserRole;
    static constexpr int sheetRole = Qt::UserRole + 1;
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

/// "Total Plotted Points": typed and stepped within 99..300, while it shows any count a zoom of
/// the view leaves in view.
class PointsBox : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int typedLeast = 99;
    static constexpr int typedMost = 300;
    explicit PointsBox(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    StepEnabled stepEnabled() const override;
};

/// A graph box: takes drops of headings and hands each name to whoever keeps the box's rules.
class GraphBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

signals:
    /// sheet: the sheet of another run the heading came from, 0 for the active one.
    void headingDropped(const QString& name, quintptr sheet);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

/// The multi-chart setup window: the sheet's headings and five boxes of up to four names each,
/// one per chart of the view; "Open Chart" builds the view from them. Freed when closed.
class TSetupMultigraph : public QDialog {
    Q_OBJECT
public:
    static constexpr int boxes = 5;
    static constexpr int namesPerBox = 4;

    /// A setup window over session's active sheet that drives view.
    TSetupMultigraph(Session& session, TMultiChart& view,
        std::function<void(QWidget*, int, int)> scale = {}, QWidget* parent = nullptr);

    /// Appends name to box k (1..5) unless the box is full or holds it already, each with its
    /// notice.
    void dropOnBox(int k, const QString& name);
    /// dropOnBox of a heading of another open sheet (null: the active one), which the box
    /// shows with its sheet's title.
    void dropOnBox(int k, const SeriesPick& pick);
    /// The names of box k (1..5) in order.
    QStringList boxNames(int k) const;
    /// The headings of box k with their sheets.
    std::vector<SeriesPick> boxPicks(int k) const;
    /// The setup as the window holds it, with the view's offsets.
    ChartSetup setup() const;
    /// Writes the setup to path; throws Error when it cannot.
    void saveSetup(const QString& path) const;
    /// Puts a saved setup into the boxes and options; a run whose sheet is not open is named
    /// in a notice and left out. Throws Error when the file cannot be read.
    void loadSetup(const QString& path);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    HeadingList* ListBox1;
    GraphBox *ListBox2, *ListBox3, *ListBox4, *ListBox5, *ListBox6;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
    QMenu *PopupMenu1, *PopupMenu2, *PopupMenu3, *PopupMenu4, *PopupMenu5;
    QCheckBox* CheckBox1;
    QComboBox* XAxisBox; // "(rows)", then the columns
    PointsBox* SpinEdit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* SaveSetup;
    QPushButton* LoadSetup;

public slots:
    void RemoveItem1Click();
    void RemoveItem2Click();
    void RemoveIetm1Click();
    void RemoveItem3Click();
    void RemoveItem4Click();
    void ClearBox1Click();
    void ClearBox2Click();
    void ClearBox3Click();
    void ClearBox4Click();
    void ClearBox5Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const std::function<void(QWidget*, int, int)>& scale);
    GraphBox* box(int k) const { return m_boxes[std::size_t(k - 1)]; }
    void removeSelected(int k);
    void clearBox(int k);
    /// The logged values: the headings of the sheet active at creation, then, when other
    /// sheets hold columns, each of those under its title.
    void fillLoggedValues();
    /// A sheet was closed: its headings leave the list and the boxes; new ones come in.
    void followSheets();
    void askFile(bool save);

    Workbook& m_book;
    TMultiChart& m_view;
    Prompts& m_prompts;
    std::array<GraphBox*, boxes> m_boxes {};
    // The sheet whose headings stand first, as the active sheet's: compared, never read.
    const Worksheet* m_ownSheet = nullptr;
    QStringList m_ownHeadings;
    // The offsets of a loaded setup, for the next Open Chart; the view's own otherwise.
    std::optional<std::array<int, stackedCharts>> m_loadedOffsets;
};

} // namespace pelorix
