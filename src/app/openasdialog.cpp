// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/openasdialog.h"

#include "core/objectname.h"
#include "core/screenscale.h"
#include "workbook/logimport.h"
#include "workbook/namevaluerows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pelorix {

namespace {

// The preview shows what a user checks a guess by, not the whole sample.
constexpr int previewRows = 50;
// Columns past this are left out of the table, though the sheet behind it still holds them.
constexpr int previewColumns = 100;

// In the order of SeparatorBox's entries: showDialect() turns a character into an entry by its
// place here and takeChoices() turns it back, so a new separator needs both lists and the 4 and 3
// used there changed.
constexpr char separators[] = { ',', ';', '\t', '|' };

// Kept as item data in HeadingsBox, because its third entry is not there for every log.
enum Headings { headingLine, noHeadings, preambleHeadings };

// findData() answers -1 for a value the box lacks; the first entry is taken then.
int indexOfData(const QComboBox* box, int value) { return std::max(box->findData(value), 0); }

} // namespace

// m_found and m_decimalComma are read from m_dialect, so they must stay declared after it in the
// class.
OpenAsDialog::OpenAsDialog(
    const QString& fileName, const LogHead& head, bool trim, Prompts& prompts, QWidget* parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_head(head)
    , m_trim(trim)
    , m_dialect(findDialect(head.bytes, head.whole))
    , m_found(m_dialect.format)
    , m_decimalComma(m_dialect.decimalMark == ',')
{
    setObjectName(QStringLiteral("OpenAsDialog"));
    setWindowTitle(QStringLiteral("Open %1 As").arg(fileName));

    SeparatorBox = named(new QComboBox, "SeparatorBox");
    // The same order as separators.
    for (const char* name : { "Comma", "Semicolon", "Tab", "Vertical bar (|)" }) {
        SeparatorBox->addItem(QString::fromLatin1(name));
    }
    DecimalBox = named(new QComboBox, "DecimalBox");
    DecimalBox->addItems({ QStringLiteral("Point (1.5)"), QStringLiteral("Comma (1,5)") });
    QuotedBox = named(new QCheckBox(QStringLiteral("Fields in &double quotes")), "QuotedBox");
    SkipLinesBox = named(new QSpinBox, "SkipLinesBox");
    SkipLinesBox->setRange(0, 100000);
    HeadingsBox = named(new QComboBox, "HeadingsBox");
    HeadingsBox->addItem(QStringLiteral("On the next line"), headingLine);
    HeadingsBox->addItem(QStringLiteral("None: the rows begin there"), noHeadings);
    // showDialect() tells from the entry count whether this third choice was added.
    if (headingsFromPreamble(m_found)) {
        HeadingsBox->addItem(
            QStringLiteral("From the skipped lines (%1)").arg(loggerFormatName(m_found)),
            preambleHeadings);
    }
    UnitsRowsBox = named(new QSpinBox, "UnitsRowsBox");
    UnitsRowsBox->setRange(0, 99);
    UnitsRowsBox->setToolTip(QStringLiteral(
        "Rows of text below the heading that are not data; the first names the units"));

    NameValueBox = named(
        new QCheckBox(QStringLiteral("&Name/value rows into one column per name")), "NameValueBox");
    NameValueBox->setToolTip(QStringLiteral(
        "For loggers that write one row per sample; each name keeps its last value"));
    TimeColumnBox = named(new QComboBox, "TimeColumnBox");
    NameColumnBox = named(new QComboBox, "NameColumnBox");
    ValueColumnBox = named(new QComboBox, "ValueColumnBox");
    UnitColumnBox = named(new QComboBox, "UnitColumnBox");
    ReadAsLabel = named(new QLabel, "ReadAsLabel");
    ReadAsLabel->setWordWrap(true);
    Preview = named(new QTableWidget, "Preview");
    Preview->setAccessibleName(QStringLiteral("First rows as the sheet will hold them"));
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height follows the font, with 4 pixels to spare, so that more rows fit.
    Preview->verticalHeader()->setDefaultSectionSize(Preview->fontMetrics().height() + 4);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Separator"), SeparatorBox);
    form->addRow(QStringLiteral("Decimal &mark"), DecimalBox);
    form->addRow(QString(), QuotedBox);
    form->addRow(QStringLiteral("&Lines skipped above the heading"), SkipLinesBox);
    form->addRow(QStringLiteral("&Headings"), HeadingsBox);
    form->addRow(QStringLiteral("&Units rows below the heading"), UnitsRowsBox);

    auto* spread = new QGroupBox;
    auto* spreadForm = new QFormLayout(spread);
    spreadForm->addRow(NameValueBox);
    spreadForm->addRow(QStringLiteral("&Time"), TimeColumnBox);
    spreadForm->addRow(QStringLiteral("Nam&e"), NameColumnBox);
    spreadForm->addRow(QStringLiteral("&Value"), ValueColumnBox);
    spreadForm->addRow(QStringLiteral("Un&it"), UnitColumnBox);

    auto* choices = new QHBoxLayout;
    choices->addLayout(form, 1);
    choices->addWidget(spread, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(ReadAsLabel);
    layout->addWidget(Preview, 1);
    layout->addWidget(buttons);
    resize(900, 600);
    // On a small screen the preview gives way: at its own size the dialog's buttons lay below
    // a netbook's screen. Centred on the screen of the window that opened it, frame included.
    if (const QScreen* shown = parent ? parent->screen() : screen()) {
        setGeometry(framedGeometry(
            shown->availableGeometry(), size(), expectedFrameMargins(nullptr, Qt::Dialog)));
    }

    // The boxes are filled once before any signal is connected, so takeChoices() first runs on a
    // change after this.
    showDialect();

    for (QComboBox* box : { SeparatorBox, DecimalBox, HeadingsBox, TimeColumnBox, NameColumnBox,
             ValueColumnBox, UnitColumnBox }) {
        // Each choice leads to the same handler, which reads all the boxes again; no box needs a
        // handler of its own.
        connect(box, &QComboBox::currentIndexChanged, this,
            guarded(m_prompts, [this] { takeChoices(); }));
    }
    for (QSpinBox* spin : { SkipLinesBox, UnitsRowsBox }) {
        connect(spin, &QSpinBox::valueChanged, this, guarded(m_prompts, [this] { takeChoices(); }));
    }
    for (QCheckBox* check : { QuotedBox, NameValueBox }) {
        connect(check, &QCheckBox::toggled, this, guarded(m_prompts, [this] { takeChoices(); }));
    }
}

// Sets the boxes from m_dialect, then the preview. fillColumnBoxes() may replace the name/value
// columns in m_dialect, so showPreview() has to come after it.
void OpenAsDialog::showDialect()
{
    // The setters below emit the same signals as the user's changes. Without this flag
    // takeChoices() would run in the middle and read boxes not yet set back into m_dialect.
    m_showing = true;
    const auto sep = std::find(std::begin(separators), std::end(separators), m_dialect.separator);
    // A separator not in the list is found at the end, place 4, and 4 % 4 shows the first entry,
    // Comma; ';' is at place 1 and stays 1.
    SeparatorBox->setCurrentIndex(int(sep - std::begin(separators)) % 4);
    // The mark chosen stays shown beside commas, which take no decimal comma, so that it
    // comes back with another separator.
    DecimalBox->setCurrentIndex(m_decimalComma ? 1 : 0);
    DecimalBox->setEnabled(m_dialect.separator != ',');
    QuotedBox->setChecked(m_dialect.quoted);
    SkipLinesBox->setValue(m_dialect.skipLines);
    // A heading line wins. Otherwise the preamble is shown only while the recognised format is
    // still in force and the box has that entry; a recognised logger without preamble headings
    // shows as None.
    HeadingsBox->setCurrentIndex(indexOfData(HeadingsBox,
        m_dialect.headingLine
            ? headingLine
            : (m_dialect.format == m_found && HeadingsBox->count() > 2 ? preambleHeadings
                                                                       : noHeadings)));
    UnitsRowsBox->setValue(m_dialect.unitsRows);
    // takeChoices() counts no units rows without a heading line, so the box is of no use then.
    UnitsRowsBox->setEnabled(m_dialect.headingLine);
    NameValueBox->setChecked(m_dialect.nameValue.enabled);
    fillColumnBoxes();
    m_showing = false;
    showPreview();
}

// Reads every box into m_dialect, then shows the result again, since one choice can change what
// others offer: another separator gives other columns, and dropping the heading line sets the
// units rows to 0.
void OpenAsDialog::takeChoices()
{
    if (m_showing) {
        return;
    }
    LogDialect& d = m_dialect;
    // A box with nothing selected has index -1, which the clamp turns into Comma.
    d.separator = separators[std::clamp(SeparatorBox->currentIndex(), 0, 3)];
    m_decimalComma = DecimalBox->currentIndex() == 1;
    // With ';' and the comma mark this gives ','. Changing the separator to ',' gives '.', while
    // m_decimalComma stays true, so going back to ';' gives ',' again.
    d.decimalMark = m_decimalComma && d.separator != ',' ? ',' : '.';
    d.quoted = QuotedBox->isChecked();
    d.skipLines = SkipLinesBox->value();
    const int headings = HeadingsBox->currentData().toInt();
    d.headingLine = headings == headingLine;
    // A logger's rules stay only as far as its headings are still taken from its preamble.
    d.format = headings == preambleHeadings ? m_found : LoggerFormat::none;
    d.unitsRows = d.headingLine ? UnitsRowsBox->value() : 0;
    // Counted from 1 below the heading: with 3 units rows the first holds the units, and with none
    // this is 0.
    d.unitsRow = d.unitsRows > 0 ? 1 : 0;
    d.nameValue.enabled = NameValueBox->isChecked();
    // Column numbers count from 1, and 0 stands for None.
    d.nameValue.timeCol = TimeColumnBox->currentData().toInt();
    d.nameValue.nameCol = NameColumnBox->currentData().toInt();
    d.nameValue.valueCol = ValueColumnBox->currentData().toInt();
    d.nameValue.unitCol = UnitColumnBox->currentData().toInt();
    showDialect();
}

// Reads the sample without spreading to learn its columns, settles the four column numbers in
// m_dialect, and lists the columns in each box. It relies on m_showing being set by its caller, as
// clearing and filling the boxes emits their change signals.
void OpenAsDialog::fillColumnBoxes()
{
    // The columns as the rows are read before they are spread.
    LogDialect rows = m_dialect;
    rows.nameValue.enabled = false;
    const Worksheet sheet = previewLog(m_head.bytes, m_head.whole, rows, m_trim);
    QStringList headings;
    for (int c = 1; c <= sheet.usedCols(); ++c) {
        headings << sheet.ColumnHeading(c);
    }
    const NameValueColumns guess = guessNameValueColumns(headings);
    // A reference: a guess taken below goes into the dialect itself, and so into the preview and
    // what dialect() returns.
    NameValueColumns& chosen = m_dialect.nameValue;
    // Name and value are the two columns spreading cannot do without, so only they are tested. If
    // a new separator leaves 2 columns and nameCol was 3, all four are guessed anew; the user's
    // tick in enabled is kept.
    const bool fits = chosen.nameCol >= 1 && chosen.nameCol <= headings.size()
        && chosen.valueCol >= 1 && chosen.valueCol <= headings.size();
    if (!fits) {
        chosen = NameValueColumns { chosen.enabled, guess.timeCol, guess.nameCol, guess.valueCol,
            guess.unitCol };
    }
    const std::pair<QComboBox*, int> boxes[]
        = { { TimeColumnBox, chosen.timeCol }, { NameColumnBox, chosen.nameCol },
              { ValueColumnBox, chosen.valueCol }, { UnitColumnBox, chosen.unitCol } };
    for (const auto& [box, current] : boxes) {
        box->clear();
        // Only time and unit may be left out; name and value must be some column.
        if (box == TimeColumnBox || box == UnitColumnBox) {
            box->addItem(QStringLiteral("None"), 0);
        }
        for (qsizetype i = 0; i < headings.size(); ++i) {
            // The item's data is the column number, not its place in the box: column 2 is entry 2
            // in TimeColumnBox, after None, but entry 1 in NameColumnBox. The heading is put in
            // last, so a "%1" within it stays as it is.
            box->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(headings[i]), int(i + 1));
        }
        box->setCurrentIndex(indexOfData(box, current));
        box->setEnabled(chosen.enabled);
    }
}

void OpenAsDialog::showPreview()
{
    // Read again with the whole dialect, spreading included, so the table shows what the choices
    // lead to.
    const Worksheet sheet = previewLog(m_head.bytes, m_head.whole, m_dialect, m_trim);
    const int rows = std::min(sheet.LastRow(), previewRows);
    const int cols = std::min(sheet.usedCols(), previewColumns);
    Preview->clear();
    Preview->setRowCount(rows);
    Preview->setColumnCount(cols);
    QStringList labels;
    for (int c = 1; c <= cols; ++c) {
        // A column without a caption is labelled with its number, as counted in the sheet.
        const QString caption = sheet.columnCaption(c);
        labels << (caption.isEmpty() ? QString::number(c) : caption);
    }
    Preview->setHorizontalHeaderLabels(labels);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            // An empty cell gets no item; the table shows it blank.
            if (sheet.isEmpty(r, c)) {
                continue;
            }
            auto* item = new QTableWidgetItem(sheet.CellText(r, c));
            // Numbers to the right, as the grid and every spreadsheet show them; so a column
            // read as text stands out.
            if (sheet.isNumber(r, c)) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // Sheet cells count from 1, table items from 0. The table owns the item and deletes it
            // on the next clear().
            Preview->setItem(r - 1, c - 1, item);
        }
    }
    Preview->resizeColumnsToContents();
    ReadAsLabel->setText(QStringLiteral("Read as: ") + describeDialect(m_dialect));
}

} // namespace pelorix
