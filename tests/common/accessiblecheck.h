// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QObject>
#include <QStringList>

namespace pelorix {

/// What a screen reader finds wrong in window's accessible tree: every control (button, edit,
/// list, grid, spin box, progress bar, tab ...) without a name, and controls of one kind
/// that read alike (same name) without a description to tell them apart. Each entry names the
/// control by its objectName, so a failure says where to look.
inline QStringList unnamedControls(QObject* window)
{
    static const QList<QAccessible::Role> controls = { QAccessible::PushButton,
        QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::SpinBox, QAccessible::Slider, QAccessible::Dial,
        QAccessible::List, QAccessible::Table, QAccessible::Tree, QAccessible::ProgressBar,
        QAccessible::PageTabList, QAccessible::PageTab, QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::MenuItem };
    // Rows, cells and headings of a list or grid read their contents, and a combo box's drop-down
    // list reads as the combo box: none of them is a control of its own.
    static const QList<QAccessible::Role> contents = { QAccessible::List, QAccessible::Table,
        QAccessible::Tree, QAccessible::ScrollBar, QAccessible::ComboBox };
    QStringList problems;
    QHash<QString, QStringList> alike; // role and name -> descriptions
    auto where = [](QAccessibleInterface* iface) {
        const QObject* o = iface->object();
        QString path = !o               ? QStringLiteral("?")
            : o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                        : o->objectName();
        const QObject* named = o ? o->parent() : nullptr;
        while (named && named->objectName().isEmpty()) {
            named = named->parent();
        }
        if (named) {
            path = named->objectName() + u'/' + path;
        }
        return path + QStringLiteral(" (role 0x%1)").arg(int(iface->role()), 0, 16);
    };
    auto walk = [&](auto&& self, QAccessibleInterface* iface, int depth) -> void {
        if (!iface || !iface->isValid() || depth > 40) {
            return;
        }
        const QAccessible::Role role = iface->role();
        if (controls.contains(role)) {
            const QString name = iface->text(QAccessible::Name).trimmed();
            if (name.isEmpty()) {
                problems << QStringLiteral("no name: ") + where(iface);
            } else if (role != QAccessible::PageTab && role != QAccessible::MenuItem) {
                alike[QString::number(int(role)) + u'|' + name]
                    << iface->text(QAccessible::Description).trimmed();
            }
        }
        if (contents.contains(role)) {
            return;
        }
        for (int i = 0; i < iface->childCount(); ++i) {
            self(self, iface->child(i), depth + 1);
        }
    };
    walk(walk, QAccessible::queryAccessibleInterface(window), 0);
    for (auto it = alike.cbegin(); it != alike.cend(); ++it) {
        QStringList descriptions = it.value();
        descriptions.removeDuplicates();
        const bool toldApart
            = descriptions.size() == it.value().size() && !descriptions.contains(QString());
        if (it.value().size() > 1 && !toldApart) {
            problems << QStringLiteral("read alike: ") + it.key().section(u'|', 1);
        }
    }
    return problems;
}

} // namespace pelorix
