// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workbook.h"

#include <QObject>
#include <QUndoGroup>
#include <QUndoStack>
#include <memory>
#include <vector>

namespace pelorix {

/// One undo history per sheet of a workbook, gathered in a QUndoGroup whose active stack is
/// always the active sheet's, so the group's Undo and Redo actions act on the sheet in view.
/// A removed sheet takes its history with it; a sheet whose contents are replaced as a whole
/// (an import, the only sheet deleted) starts a new one.
class SheetUndo : public QObject {
    Q_OBJECT
public:
    explicit SheetUndo(Workbook& book, QObject* parent = nullptr);
    ~SheetUndo() override;

    /// The group to make the Undo and Redo actions from.
    QUndoGroup& group() { return m_group; }
    /// The history of the active sheet.
    QUndoStack& activeStack();
    /// The history of one sheet of the workbook.
    QUndoStack& stackOf(const Worksheet& sheet);
    /// Whether sheet changed since it was opened or last saved; undoing back to that point
    /// counts as unchanged.
    bool changed(const Worksheet& sheet) { return !stackOf(sheet).isClean(); }
    /// Takes sheet as saved as it stands now.
    void markSaved(const Worksheet& sheet) { stackOf(sheet).setClean(); }

private:
    void syncSheets();
    void restart(int sheet);

    struct Entry {
        const Worksheet* sheet;
        std::unique_ptr<QUndoStack> stack;
    };

    Workbook& m_book;
    QUndoGroup m_group;
    std::vector<Entry> m_stacks; // after m_group, so the stacks go first
};

} // namespace pelorix
