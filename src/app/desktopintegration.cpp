// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktopintegration.h"

#include "core/programicon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace pelorix {

namespace {

// Ties the program to the desktop through its name, its icon and a key filter on the whole
// application. The filter turns Shift+F10 into a keyboard context menu event, so widgets answer it
// with the menu code they already have. joinDesktop needs the QApplication to exist, since it
// installs the filter there and makes it the filter's owner.
class MenuKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees the events of every object in its thread, windows that
        // are not widgets included, so the type is checked before the cast to QWidget below.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Menu key itself is turned into a menu request by the platform.
        if (key->key() != Qt::Key_F10
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != QApplication::focusWidget() && widget != QApplication::activeWindow()) {
            return false;
        }
        // A view opens its menu at its current item, anything else at its middle.
        QWidget* target = widget;
        QPoint at = widget->rect().center();
        if (auto* view = qobject_cast<QAbstractScrollArea*>(widget)) {
            target = view->viewport();
            at = target->rect().center();
            if (auto* items = qobject_cast<QAbstractItemView*>(widget)) {
                const QRect current = items->visualRect(items->currentIndex());
                // With no current item the rectangle is not valid, and the menu stays at the
                // middle of the viewport.
                if (current.isValid()) {
                    at = current.center();
                }
            }
        }
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QCoreApplication::sendEvent(target, &menu);
        return true;
    }
};

} // namespace

QIcon programIcon()
{
    QIcon icon;
    const QDir folder(programIconFolder());
    for (const QString& size : folder.entryList({ QStringLiteral("*x*") }, QDir::Dirs)) {
        // A folder named 48x48, for example, is searched for its apps subfolder and the PNG named
        // after desktopName; sizes without that file are passed over.
        const QString png = folder.filePath(
            size + QStringLiteral("/apps/") + desktopName + QStringLiteral(".png"));
        if (QFileInfo::exists(png)) {
            icon.addFile(png);
        }
    }
    return icon.isNull() ? QIcon::fromTheme(desktopName) : icon;
}

void joinDesktop(QApplication& app)
{
    QGuiApplication::setDesktopFileName(desktopName);
    QApplication::setWindowIcon(programIcon());
    app.installEventFilter(new MenuKey(&app));
}

} // namespace pelorix
