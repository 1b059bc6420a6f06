// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/cellcolumn.h"
#include "core/rowsort.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelorix {

/// The texts of one sheet in one UTF-16 buffer: each entry is its length (two units) followed
/// by its characters. Entries are never moved, so a cell keeps its offset.
class TextPool {
public:
    /// Stores a non-empty text; answers its offset.
    std::uint64_t add(QStringView text);
    /// Stores text given as Latin-1 bytes (used for ASCII fields of the import).
    std::uint64_t addLatin1(const char* data, std::size_t size);
    QStringView at(std::uint64_t offset) const;
    /// Appends another pool; answers the offset its entries now start at.
    std::uint64_t append(const TextPool& other);
    std::size_t sizeInUnits() const { return m_units.size(); }
    std::size_t bytes() const { return m_units.capacity() * sizeof(char16_t); }
    void clear() { m_units.clear(); }

private:
    std::vector<char16_t> m_units;
};

/// Cells of one column handed to a sheet in bulk: rows first + 1 .. first + cells.size().
struct ColumnCells {
    std::vector<Cell> cells;
    std::size_t first = 0; // rows stored start after this many

    /// The number of the last row the cells reach (0 when there are none).
    std::size_t end() const { return first + cells.size(); }
};

/// What a parser hands to a sheet in one piece: for each column its latest run of rows, the
/// runs that a wide gap closed before it, whole blocks it filled, and the texts they all
/// refer to.
struct ParsedCells {
    std::vector<ColumnCells> cols; // cols[i] is column i + 1
    std::vector<std::pair<std::size_t, ColumnCells>> closed; // column index, run
    FilledBlocks filled; // by column index and block number, which the sheet adopts
    std::vector<Cell*> filledTexts; // the text cells in filled
    TextPool pool;
    FreshBlocks fresh; // blocks the sheet takes for these cells, kept for later ones
    std::vector<bool> full; // by run, cols then closed: no empty cell in it (from prepare())

    /// Notes the runs that hold no empty cell and makes the fresh blocks that handing these
    /// cells to a sheet will take at most: a parsing thread calls it, so that the hand-off
    /// neither counts cells nor waits for memory.
    void prepare();
};

/// Remembers the long texts put through it into one sheet, so that a text put again shares
/// the characters already stored instead of storing them once more.
class SharedTexts {
public:
    /// Texts shorter than this are stored per cell: sharing them would save little.
    static constexpr qsizetype shortText = 64;

private:
    friend class Worksheet;
    std::unordered_multimap<std::size_t, std::uint64_t> m_offsets; // hash, pool offset
};

struct CellBlock;

/// One sheet of the workbook: cells, headings, widths, title, active cell and selection.
/// Rows and columns count from 1. Not thread-safe: one thread touches a sheet at a time.
class Worksheet {
public:
    static constexpr std::int16_t defaultWidth = 2342;

    Worksheet() = default;
    Worksheet(Worksheet&&) noexcept = default;
    Worksheet& operator=(Worksheet&&) noexcept = default;
    Worksheet(const Worksheet&) = default;
    Worksheet& operator=(const Worksheet&) = default;

    /// The last row holding data; kept between calls, so asking again costs nothing.
    int LastRow() const;
    /// The last column holding data; kept between calls like LastRow.
    int LastCol() const;
    int MaxRow() const { return LastRow(); }
    /// The highest column that has data, a heading or a width set (what the grid must show).
    int usedCols() const;

    QString ColumnHeading(int col) const;
    void setColumnHeading(int col, const QString& text);
    std::int16_t ColumnWidth(int col) const;
    void setColumnWidth(int col, std::int16_t width);
    /// The unit of a column's values as the log named it, kept beside the heading; empty when
    /// the log gave none. Like headings, units stay where they are when cells move.
    QString ColumnUnit(int col) const;
    void setColumnUnit(int col, const QString& unit);
    /// The heading with its unit as "name (unit)", or the heading alone when there is none.
    QString columnCaption(int col) const;

    QString CellText(int row, int col) const;
    /// An empty text makes the cell empty.
    void setCellText(int row, int col, QStringView text);
    /// setCellText that stores a long text once however many cells it is put in.
    void setCellText(int row, int col, QStringView text, SharedTexts& shared);
    double CellNumber(int row, int col) const;
    void setCellNumber(int row, int col, double value);
    Cell cell(int row, int col) const;
    /// The text of a text cell without a copy; empty for other cells.
    QStringView textView(int row, int col) const;
    bool isEmpty(int row, int col) const { return cell(row, col).isEmpty(); }
    bool isNumber(int row, int col) const { return cell(row, col).isNumber(); }

    QString title;

    int Row() const { return m_row; }
    void setRow(int row) { m_row = row < 1 ? 1 : row; }
    int Col() const { return m_col; }
    void setCol(int col) { m_col = col < 1 ? 1 : col; }
    void ActivateCell(int row, int col);
    int SelStartRow() const { return m_selStartRow; }
    int SelEndRow() const { return m_selEndRow; }
    int SelStartCol() const { return m_selStartCol; }
    int SelEndCol() const { return m_selEndCol; }
    /// Sets the selected block (corners in any order); the active cell is left alone.
    void setSelection(int row1, int col1, int row2, int col2);

    /// Removes the block; shift 1: cells right of it move left; 2: cells below move up.
    /// Headings and widths stay where they are.
    void DeleteCells(int row1, int col1, int row2, int col2, int shift);
    /// Reorders the block's rows by ascending value of its column key1 (1 = first column of
    /// the block): stable, numbers before texts, texts without regard to case, empty last.
    /// key2 and key3 are not used; byRows false (a sort of columns) changes nothing.
    void SortRange(
        int row1, int col1, int row2, int col2, bool byRows, int key1, int key2, int key3);
    /// Same order on the sheet column keyCol (which must lie in the block), descending when
    /// asked (empty cells stay last either way).
    void sortRows(int row1, int col1, int row2, int col2, int keyCol, bool ascending);
    /// sortRows that answers the order it applied, so that it can be taken back.
    RowOrder sortRowsWithOrder(int row1, int col1, int row2, int col2, int keyCol, bool ascending);
    /// Applies a sort's order again, or takes it back when inverse.
    void applyRowOrder(const RowOrder& order, bool inverse);
    /// Empties the selected cells.
    void DeleteSelection();
    /// Empties rows row1..row2 of columns col1..col2.
    void emptyBlock(int row1, int col1, int row2, int col2);

    /// A copy of rows row1..row2 of columns col1..col2 that holds its own texts.
    CellBlock copyBlock(int row1, int col1, int row2, int col2) const;
    /// Puts a block back with its top-left at row, col: every cell of the block's rectangle
    /// takes the block's cell, empty ones included.
    void putBlock(int row, int col, const CellBlock& block);
    /// Takes back DeleteCells(row, col, row + rows - 1, col + cols - 1, 2) of the block's
    /// size: the cells from row down move down by the block's rows and the block fills the gap.
    void insertBlockRows(int row, int col, const CellBlock& block);
    /// Takes back DeleteCells(1, col, LastRow, col + cols - 1, 1) of the block's width: the
    /// cells of the columns from col on move right and the block's columns fill the gap.
    /// Headings and widths stay where they are, as DeleteCells leaves them.
    void insertBlockColumns(int col, const CellBlock& block);
    /// Exchanges cells, texts, headings and widths with other; titles, active cells and
    /// selections stay.
    void swapContents(Worksheet& other) noexcept;

    /// Bulk fill used by the import: puts the cells of columns 1..cells.cols.size() (and
    /// those of the closed runs) with their rows counted from firstRow, text offsets
    /// referring to cells.pool, and makes the filled blocks the columns' own as they are.
    /// Takes the cells out of cells, leaving their room.
    void appendBlock(int firstRow, ParsedCells& cells);

    /// The stored cells of a column; null when it never held any.
    const CellColumn* cellColumn(int col) const
    {
        return col >= 1 && std::size_t(col) <= m_cols.size() ? &m_cols[col - 1] : nullptr;
    }
    /// The last row a column holds data in; 0 when it holds none.
    int columnEnd(int col) const;
    /// The last column with a heading that is not empty; 0 when there is none.
    int lastHeadedCol() const;
    /// Whether a width was set for the column (the default width is then not used).
    bool widthIsSet(int col) const;
    /// Bytes the cells, their texts and the headings take.
    std::size_t storedBytes() const;

private:
    // The last data row or column, worked out when first asked and then kept up to date
    // where that is cheap; -1 when not known. Atomic, because threads that only read the
    // sheet (the report's) may ask first at the same time. A moved-from sheet forgets it.
    struct ExtentCache {
        std::atomic<int> value = -1;
        ExtentCache() = default;
        ExtentCache(const ExtentCache& other)
            : value(other.get())
        {
        }
        ExtentCache& operator=(const ExtentCache& other)
        {
            set(other.get());
            return *this;
        }
        ExtentCache(ExtentCache&& other) noexcept
            : value(other.get())
        {
            other.set(-1);
        }
        ExtentCache& operator=(ExtentCache&& other) noexcept
        {
            set(other.get());
            other.set(-1);
            return *this;
        }
        int get() const { return value.load(std::memory_order_relaxed); }
        void set(int v) { value.store(v, std::memory_order_relaxed); }
    };

    CellColumn& column(int col);
    void putCell(int row, int col, Cell cell);
    RowOrder sortBlock(int row1, int col1, int row2, int col2, int keyCol, bool ascending);
    std::uint64_t adoptTexts(const Worksheet& block);
    void forgetExtent();
    void releasePoolIfEmpty();

    std::vector<CellColumn> m_cols; // m_cols[0] holds the cells of column 1
    TextPool m_pool;
    // Headings apart from the cells, so that a wide heading line costs little per column:
    // each one an offset + 1 into m_headingTexts, 0 for an empty heading.
    std::vector<std::uint64_t> m_headings;
    TextPool m_headingTexts;
    std::size_t m_replacedHeadingUnits = 0;
    std::vector<std::int16_t> m_widths;
    std::vector<bool> m_widthSet;
    std::vector<QString> m_columnUnits; // [0] is column 1's
    mutable ExtentCache m_lastRow;
    mutable ExtentCache m_lastCol;
    int m_row = 1;
    int m_col = 1;
    int m_selStartRow = 1;
    int m_selEndRow = 1;
    int m_selStartCol = 1;
    int m_selEndCol = 1;
};

/// Whether cell (ra, ca) of a and cell (rb, cb) of b hold the same: the same text, or numbers of
/// the same bits (so 0 and -0 differ, and a NaN equals itself), or both empty.
bool sameCell(const Worksheet& a, int ra, int ca, const Worksheet& b, int rb, int cb);

/// A rectangle of cells copied out of a sheet: rows 1..rows of columns 1..cols of a sheet of
/// its own, so its texts stay valid whatever becomes of the texts of the sheet it came from.
struct CellBlock {
    Worksheet cells;
    int rows = 0;
    int cols = 0;
};

/// Reads the cells of one column of a sheet, row after row, without looking for each row's
/// block anew: what loops over many rows (the report, a save, a chart) read cells with.
class ColumnReader {
public:
    ColumnReader() = default;
    ColumnReader(const Worksheet& sheet, int col)
        : m_column(sheet.cellColumn(col))
    {
    }
    /// The cell of row (from 1), empty where nothing is stored; fastest when rows rise.
    Cell at(int row)
    {
        const auto r = std::size_t(row) - 1;
        if ((r >> CellColumn::blockShift) != m_block) {
            seek(r);
        }
        if (m_cells) {
            return m_cells[r & CellColumn::rowMask];
        }
        return m_some ? m_column->at(r) : Cell::empty();
    }

private:
    void seek(std::size_t r)
    {
        m_block = r >> CellColumn::blockShift;
        m_some = false;
        m_cells = m_column ? m_column->blockCells(r, m_some) : nullptr;
    }

    const CellColumn* m_column = nullptr;
    std::size_t m_block = ~std::size_t(0);
    const Cell* m_cells = nullptr;
    bool m_some = false;
};

/// The multi-sheet workbook of the main window. Every operation acts on the active sheet.
/// Cell puts send no signal (imports and commands put millions); whoever changes cells in
/// bulk calls notifyContentsChanged() once at the end.
class Workbook : public QObject {
    Q_OBJECT
public:
    explicit Workbook(QObject* parent = nullptr);
    ~Workbook() override;

    int Sheet() const { return m_active; }
    void setSheet(int sheet);
    int NumSheets() const { return int(m_sheets.size()); }
    /// One higher appends an empty sheet; lower removes sheets from the end (never the last).
    void setNumSheets(int count);
    QString SheetTitle(int sheet) const;
    void setSheetTitle(int sheet, const QString& title);

    Worksheet& active() { return *m_sheets[m_active - 1]; }
    const Worksheet& active() const { return *m_sheets[m_active - 1]; }
    Worksheet& sheetAt(int sheet) { return *m_sheets[sheet - 1]; }
    const Worksheet& sheetAt(int sheet) const { return *m_sheets[sheet - 1]; }
    /// Replaces the cells, headings and widths of a sheet; its title is kept.
    void replaceContents(int sheet, Worksheet&& content);

    int LastRow() const { return active().LastRow(); }
    int LastCol() const { return active().LastCol(); }
    int MaxRow() const { return active().MaxRow(); }
    int Row() const { return active().Row(); }
    void setRow(int row);
    int Col() const { return active().Col(); }
    void setCol(int col);
    int SelStartCol() const { return active().SelStartCol(); }
    int SelEndCol() const { return active().SelEndCol(); }
    void ActivateCell(int row, int col);

    QString ColumnHeading(int col) const { return active().ColumnHeading(col); }
    void setColumnHeading(int col, const QString& text) { active().setColumnHeading(col, text); }
    std::int16_t ColumnWidth(int col) const { return active().ColumnWidth(col); }
    void setColumnWidth(int col, std::int16_t width) { active().setColumnWidth(col, width); }
    QString ColumnUnit(int col) const { return active().ColumnUnit(col); }
    QString columnCaption(int col) const { return active().columnCaption(col); }
    QString CellText(int row, int col) const { return active().CellText(row, col); }
    void setCellText(int row, int col, QStringView text) { active().setCellText(row, col, text); }
    double CellNumber(int row, int col) const { return active().CellNumber(row, col); }
    void setCellNumber(int row, int col, double v) { active().setCellNumber(row, col, v); }

    void DeleteCells(int row1, int col1, int row2, int col2, int shift);
    void SortRange(
        int row1, int col1, int row2, int col2, bool byRows, int key1, int key2, int key3);
    void DeleteSelection();
    /// Removes the active sheet; later sheets move down one number. The sheet at the same
    /// number (or the new last one) becomes active. The only sheet is emptied instead, since
    /// a workbook always has one.
    void DeleteActiveSheet();

    /// Tells the views that the active sheet's cells changed.
    void notifyContentsChanged();
    /// Tells the views that the cells of sheet changed.
    void notifyContentsChanged(int sheet);
    /// The number of a sheet of this workbook; 0 when it is not one of them.
    int sheetNumber(const Worksheet& sheet) const;

signals:
    /// Sheets were added, removed or retitled, or another sheet became active.
    void sheetsChanged();
    /// The cells, headings or widths of sheet changed.
    void contentsChanged(int sheet);
    /// The contents of sheet were replaced as a whole (an import, the only sheet deleted), so
    /// whatever was done to it before no longer applies. contentsChanged follows.
    void contentsReplaced(int sheet);
    /// The active cell or selection of sheet was set by the program.
    void cursorChanged(int sheet);

private:
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    int m_active = 1;
};

} // namespace pelorix
