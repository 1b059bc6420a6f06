// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/findpulls.h"

#include "charts/windowparts.h"
#include "core/logtime.h"
#include "core/numbers.h"
#include "core/objectname.h"
#include "core/rowexpression.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace pelorix {

// Lets the user set a throttle and RPM rule, lists the runs of rows in the active sheet that meet
// it and hands a chosen one to the session. The constructor fills the controls from the kept
// choices, falling back on guessed columns, and wires them up. findPulls() reads the controls
// through rule() and stores the rule and its pulls together, list row i standing for m_pulls[i];
// showPull() then works from that stored pair, so later edits to the controls do not alter what a
// listed pull means.
TFindPulls::TFindPulls(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_book(session.book())
    , m_prompts(session.prompts())
{
    setObjectName(QStringLiteral("FindPulls"));
    setWindowTitle(QStringLiteral("Kestrel Forge : Pelorix Find Pulls"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 560);

    const Worksheet& sheet = m_book.active();
    QStringList headings;
    for (int c = 1; c <= sheet.LastCol(); ++c) {
        headings << sheet.ColumnHeading(c);
    }
    const PullChoices kept = PullChoices::load();
    auto column
        = [&](const char* name, const QString& accessible, const QString& keptName, int guess) {
              auto* box = named(new QComboBox(this), name);
              box->setAccessibleName(accessible);
              box->addItems(headings);
              // The choice is kept by heading and looked up anew, as the column may sit elsewhere
              // in this sheet; 0 falls back on the guess. Columns count from 1 and box entries
              // from 0, so column 3 is entry 2, and a 0 from both leaves the box without a choice.
              const int keptCol = keptName.isEmpty() ? 0 : columnNamed(sheet, keptName);
              box->setCurrentIndex((keptCol ? keptCol : guess) - 1);
              return box;
          };
    ThrottleColumn = column("ThrottleColumn", QStringLiteral("Throttle column"), kept.throttle,
        guessThrottleColumn(sheet));
    RpmColumn = column("RpmColumn", QStringLiteral("RPM column"), kept.rpm, guessRpmColumn(sheet));
    MinThrottle = named(new QDoubleSpinBox(this), "MinThrottle");
    MinThrottle->setAccessibleName(QStringLiteral("Throttle at least"));
    // Range and decimals come before the value here and below: a spin box clamps and rounds what
    // it is given, and its default range ends at 99.99.
    MinThrottle->setRange(-1e6, 1e6);
    MinThrottle->setDecimals(1);
    MinThrottle->setValue(kept.minThrottle);
    MinRpm = named(new QDoubleSpinBox(this), "MinRpm");
    MinRpm->setAccessibleName(QStringLiteral("RPM above"));
    MinRpm->setRange(-1e6, 1e6);
    MinRpm->setDecimals(0);
    MinRpm->setSingleStep(100);
    MinRpm->setValue(kept.minRpm);
    RpmDip = named(new QDoubleSpinBox(this), "RpmDip");
    RpmDip->setAccessibleName(QStringLiteral("RPM may dip by"));
    RpmDip->setToolTip(QStringLiteral("How far the RPM may fall below its highest within a pull: a "
                                      "logger's jitter, not a shift"));
    RpmDip->setRange(0, 1e6);
    RpmDip->setDecimals(0);
    RpmDip->setSingleStep(50);
    RpmDip->setValue(kept.rpmDip);
    MinRows = named(new QSpinBox(this), "MinRows");
    MinRows->setAccessibleName(QStringLiteral("Fewest rows"));
    MinRows->setRange(2, 10000000);
    MinRows->setValue(kept.minRows);
    FindButton = named(new QPushButton(QStringLiteral("&Find"), this), "FindButton");
    FindButton->setDefault(true);
    PullList = named(new QListWidget(this), "PullList");
    PullList->setAccessibleName(QStringLiteral("Pulls"));
    PullList->setAccessibleDescription(
        QStringLiteral("Enter or a double click shows the pull in the charts and the playback"));
    ShowButton = named(new QPushButton(QStringLiteral("&Show in Charts"), this), "ShowButton");
    // Stays disabled until a row of the list becomes current; the currentRowChanged handler below
    // switches it.
    ShowButton->setEnabled(false);
    StatusLabel = named(new QLabel(this), "StatusLabel");

    auto* form = new QFormLayout;
    auto row = [&](const QString& caption, QWidget* field) { addFieldRow(form, caption, field); };
    row(QStringLiteral("&Throttle column"), ThrottleColumn);
    row(QStringLiteral("Throttle at &least"), MinThrottle);
    row(QStringLiteral("&RPM column"), RpmColumn);
    row(QStringLiteral("RPM a&bove"), MinRpm);
    row(QStringLiteral("RPM may &dip by"), RpmDip);
    row(QStringLiteral("Fewest ro&ws"), MinRows);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FindButton);
    auto* listLabel = new QLabel(QStringLiteral("&Pulls, RPM rising at the throttle"), this);
    listLabel->setBuddy(PullList);
    layout->addWidget(listLabel);
    layout->addWidget(PullList, 1);
    layout->addWidget(StatusLabel);
    layout->addWidget(ShowButton);

    connect(FindButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { findPulls(); }));
    connect(ShowButton, &QPushButton::clicked, this, guarded(m_prompts, [this] { showPull(); }));
    connect(PullList, &QListWidget::itemDoubleClicked, this,
        guarded(m_prompts, [this] { showPull(); }));
    connect(PullList, &QListWidget::currentRowChanged, this,
        guarded(m_prompts, [this](int row) { ShowButton->setEnabled(row >= 0); }));
    // The list's key presses reach eventFilter() first, which is how Enter shows a pull.
    PullList->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, guarded(m_prompts, [this] { close(); }));
}

// Returning true ends the handling of Enter here, so the list does not act on it as well; other
// keys go on as usual.
bool TFindPulls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PullList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            showPull();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Box entries count from 0 and sheet columns from 1, hence the + 1; a box without a choice has
// index -1 and gives column 0.
PullRule TFindPulls::rule() const
{
    PullRule r;
    r.throttleCol = ThrottleColumn->currentIndex() + 1;
    r.rpmCol = RpmColumn->currentIndex() + 1;
    r.minThrottle = MinThrottle->value();
    r.minRpm = MinRpm->value();
    r.minRows = MinRows->value();
    r.rpmDip = RpmDip->value();
    return r;
}

// Runs the rule over the active sheet and writes one line per pull, with its time and length when
// the sheet has a readable time column. The choices are saved even when nothing was found.
void TFindPulls::findPulls()
{
    const Worksheet& sheet = m_book.active();
    // Kept for showPull(), whose filter must match the rule that made this list.
    m_found = rule();
    PullList->clear();
    m_pulls = pelorix::findPulls(sheet, m_found);
    const TimeColumn time = findTimeColumn(sheet);
    const std::vector<double> times = logTimes(sheet, time);
    for (std::size_t i = 0; i < m_pulls.size(); ++i) {
        const Pull& p = m_pulls[i];
        QString text = QStringLiteral("Pull %1: rows %2 to %3 (%4 rows), %5 to %6 rpm")
                           .arg(i + 1)
                           .arg(p.firstRow)
                           .arg(p.lastRow)
                           .arg(p.rows())
                           .arg(formatMarkValue(p.startRpm), formatMarkValue(p.topRpm));
        // Rows count from 1 and the times from 0. Without a time column both ends are NaN, which
        // the test below turns into a line without a time.
        const double start = time.col > 0 ? times[std::size_t(p.firstRow - 1)] : std::nan("");
        const double end = time.col > 0 ? times[std::size_t(p.lastRow - 1)] : std::nan("");
        if (std::isfinite(start) && std::isfinite(end)) {
            text += QStringLiteral(", at %1 for %2 s")
                        .arg(logTimeText(sheet, time, p.firstRow), formatMarkValue(end - start));
        }
        PullList->addItem(text);
    }
    StatusLabel->setText(m_pulls.empty()
            ? QStringLiteral("No pull found: lower the throttle, the RPM or the rows.")
            : m_pulls.size() == 1 ? QStringLiteral("1 pull found.")
                                  : QStringLiteral("%1 pulls found.").arg(m_pulls.size()));
    // Making the first pull current enables ShowButton, and the focus lets Enter show it straight
    // away.
    if (!m_pulls.empty()) {
        PullList->setCurrentRow(0);
        PullList->setFocus();
    }
    PullChoices kept;
    // The headings are saved instead of the column numbers, so the choice holds on a sheet with
    // its columns in another order.
    kept.throttle = ThrottleColumn->currentText();
    kept.rpm = RpmColumn->currentText();
    kept.minThrottle = m_found.minThrottle;
    kept.minRpm = m_found.minRpm;
    kept.minRows = m_found.minRows;
    kept.rpmDip = m_found.rpmDip;
    kept.save();
}

void TFindPulls::showPull()
{
    const int i = PullList->currentRow();
    // Nothing is selected, as when the list is empty.
    if (i < 0 || i >= int(m_pulls.size())) {
        return;
    }
    const Pull& p = m_pulls[std::size_t(i)];
    // The answer tells whether the rows were taken up; if not, the status line asks for a chart
    // window to be opened.
    const bool shown
        = m_session.pickRows(p.firstRow, p.lastRow, pullFilter(m_book.active(), m_found));
    StatusLabel->setText(shown ? QStringLiteral("Pull %1 shown in the charts.").arg(i + 1)
                               : QStringLiteral("No chart window is open: open Multi Chart, Quick "
                                                "Chart or Plotter Graph to see the pull there."));
}

} // namespace pelorix
