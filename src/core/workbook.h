// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace pelorix {

/// One cell in 8 bytes: a number, an offset into the sheet's text pool, or empty. Numbers are
/// stored as doubles; texts and empties use NaN patterns that no stored number carries
/// (every NaN put as a number is kept as the one canonical quiet NaN).
class Cell {
public:
    static constexpr std::uint64_t emptyBits = 0xFFFF'FFFF'FFFF'FFFFull;
    static constexpr std::uint64_t textTag = 0xFFFA'0000'0000'0000ull;
    static constexpr std::uint64_t tagMask = 0xFFFF'0000'0000'0000ull;

    constexpr Cell() = default;
    static constexpr Cell empty() { return Cell(); }
    static Cell number(double value)
    {
        Cell c;
        if (value != value) {
            c.m_bits = 0x7FF8'0000'0000'0000ull;
        } else {
            std::memcpy(&c.m_bits, &value, 8);
        }
        return c;
    }
    static constexpr Cell text(std::uint64_t poolOffset)
    {
        Cell c;
        c.m_bits = textTag | poolOffset;
        return c;
    }

    constexpr bool isEmpty() const { return m_bits == emptyBits; }
    constexpr bool isText() const { return (m_bits & tagMask) == textTag; }
    constexpr bool isNumber() const { return !isEmpty() && !isText(); }
    double number() const
    {
        double v;
        std::memcpy(&v, &m_bits, 8);
        return v;
    }
    constexpr std::uint64_t textOffset() const { return m_bits & ~tagMask; }
    constexpr std::uint64_t bits() const { return m_bits; }

private:
    std::uint64_t m_bits = emptyBits;
};
static_assert(sizeof(Cell) == 8);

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
    void clear() { m_units.clear(); }

private:
    std::vector<char16_t> m_units;
};

/// The stored cells of one column: rows first + 1 .. first + cells.size(); the rows above
/// are empty, and the last stored cell never is. So a column costs what its cells span, not
/// what lies above them.
struct ColumnCells {
    std::vector<Cell> cells;
    std::size_t first = 0; // rows stored start after this many; 0 when nothing is stored

    /// The number of the column's last stored row (0 when nothing is stored).
    std::size_t end() const { return first + cells.size(); }
    /// The cell of zero-based row r, empty outside what is stored.
    Cell at(std::size_t r) const
    {
        const std::size_t i = r - first; // rows above wrap round to a large index
        return i < cells.size() ? cells[i] : Cell::empty();
    }
};

/// One column of a sheet: its stored cells, its heading and its width.
struct SheetColumn : ColumnCells {
    QString heading;
    std::int16_t width = 2342; // the default width until one is set; 0 is a width too
    bool widthSet = false;
};

struct CellBlock;

/// How a sort reordered the rows of a block: row firstRow + i of columns col1..col2 took the
/// cells that were in row firstRow + order[i]. An empty order moved nothing.
struct RowOrder {
    int firstRow = 1;
    int col1 = 1;
    int col2 = 0;
    std::vector<std::uint32_t> order;
};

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

    QString CellText(int row, int col) const;
    /// An empty text makes the cell empty.
    void setCellText(int row, int col, QStringView text);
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
    /// The selected block as tab-separated text, CR LF between rows; fields holding a tab,
    /// a line end or a quote are quoted as spreadsheet programs do.
    QString selectionText() const;
    /// Puts tab-separated text into the sheet with its top-left at the active cell; fields
    /// that are wholly numbers become number cells.
    void pasteText(const QString& text);
    /// pasteText with its top-left at row, col.
    void pasteTextAt(int row, int col, const QString& text);
    /// The rows and columns (in that order) that pasting text covers; 0, 0 for no text.
    static std::pair<int, int> pasteExtent(const QString& text);

    /// Bulk fill used by the import: puts the cells of columns 1..cols.size() with their
    /// rows counted from firstRow, text offsets referring to pool. Columns must not hold
    /// cells at or below firstRow. Takes the cells out of cols.
    void appendBlock(int firstRow, std::vector<ColumnCells>& cols, const TextPool& pool);

    const std::vector<SheetColumn>& columns() const { return m_cols; }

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

    SheetColumn& column(int col);
    void putCell(int row, int col, Cell cell);
    void trimColumn(SheetColumn& c);
    RowOrder sortBlock(int row1, int col1, int row2, int col2, int keyCol, bool ascending);
    std::uint64_t adoptTexts(const Worksheet& block);
    void forgetExtent();
    void releasePoolIfEmpty();

    std::vector<SheetColumn> m_cols; // m_cols[0] is column 1
    TextPool m_pool;
    mutable ExtentCache m_lastRow;
    mutable ExtentCache m_lastCol;
    int m_row = 1;
    int m_col = 1;
    int m_selStartRow = 1;
    int m_selEndRow = 1;
    int m_selStartCol = 1;
    int m_selEndCol = 1;
};

/// A rectangle of cells copied out of a sheet: rows 1..rows of columns 1..cols of a sheet of
/// its own, so its texts stay valid whatever becomes of the texts of the sheet it came from.
struct CellBlock {
    Worksheet cells;
    int rows = 0;
    int cols = 0;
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
    /// Selection to the system clipboard as tab-separated text.
    void CopySelection() const;
    /// Clipboard text into the active sheet at the active cell.
    void PasteClipboard();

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
