// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbook/sheetundo.h"

#include <algorithm>

namespace pelorix {

SheetUndo::SheetUndo(Workbook& book, QObject* parent)
    : QObject(parent)
    , m_book(book)
{
    connect(&book, &Workbook::sheetsChanged, this, &SheetUndo::syncSheets);
    connect(&book, &Workbook::contentsReplaced, this, &SheetUndo::restart);
    syncSheets();
}

SheetUndo::~SheetUndo() = default;

QUndoStack& SheetUndo::activeStack() { return stackOf(m_book.active()); }

QUndoStack& SheetUndo::stackOf(const Worksheet& sheet)
{
    for (Entry& e : m_stacks) {
        if (e.sheet == &sheet) {
            return *e.stack;
        }
    }
    m_stacks.push_back({ &sheet, std::make_unique<QUndoStack>() });
    m_group.addStack(m_stacks.back().stack.get());
    return *m_stacks.back().stack;
}

void SheetUndo::syncSheets()
{
    // A sheet's object lives as long as the sheet, so a key not found among the sheets
    // belongs to a removed one.
    std::erase_if(m_stacks, [&](const Entry& e) {
        for (int i = 1; i <= m_book.NumSheets(); ++i) {
            if (&m_book.sheetAt(i) == e.sheet) {
                return false;
            }
        }
        return true;
    });
    m_group.setActiveStack(&activeStack());
}

void SheetUndo::restart(int sheet)
{
    if (sheet >= 1 && sheet <= m_book.NumSheets()) {
        stackOf(m_book.sheetAt(sheet)).clear();
    }
}

} // namespace pelorix
