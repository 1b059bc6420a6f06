// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filemenuhandler.h"

#include "core/error.h"
#include "core/prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

namespace pelorix {

namespace {

QString fullPath(const QString& path)
{
    return QDir::isRelativePath(path) && !path.isEmpty() ? QFileInfo(path).absoluteFilePath()
                                                         : path;
}

} // namespace

TFileMenuHandler::TFileMenuHandler(Prompts& prompts, QObject* parent)
    : QObject(parent)
    , m_prompts(prompts)
{
}

TFileMenuHandler::~TFileMenuHandler() { End(); }

void TFileMenuHandler::Open()
{
    if (!m_openDialog || m_openDialog->exec() != QDialog::Accepted) {
        return;
    }
    const QStringList files = m_openDialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) {
        return;
    }
    const QString path = files.first();
    if (!recentFileExists(path)) {
        showNotFound(path);
        return;
    }
    if (m_onOpen && m_onOpen(path)) {
        add(path);
    }
}

void TFileMenuHandler::Start(const QStringList& arguments)
{
    if (m_iniFolder.isEmpty()) {
        m_iniFolder = QCoreApplication::applicationDirPath() + u'/';
    }
    if (!m_iniFileName.isEmpty()) {
        m_list.clear();
        try {
            if (!m_iniOpen) {
                m_ini.load(m_iniFolder + m_iniFileName);
                m_iniOpen = true;
            }
            m_list.load(m_ini);
            rebuildMenu();
        } catch (const Error&) {
            // An unreadable list file is left as it is: the list starts empty and End must
            // not replace the file.
            m_iniOpen = false;
        }
    }
    putParameterOnTop(arguments);
}

void TFileMenuHandler::putParameterOnTop(const QStringList& arguments)
{
    if (m_paramCountLook > 0 && m_paramCountLook < arguments.size()) {
        const QString parameter = arguments[m_paramCountLook];
        if (recentFileExists(parameter)) {
            add(parameter);
        }
    }
}

void TFileMenuHandler::End()
{
    if (!m_iniOpen) {
        return;
    }
    m_iniOpen = false;
    try {
        m_list.save(m_ini);
        m_ini.save();
    } catch (const Error&) {
        // The list is lost for this run; the file keeps its old content.
    }
}

void TFileMenuHandler::add(const QString& path)
{
    // A relative parameter would name another file, or none, once the working folder changes.
    m_list.putOnTop(fullPath(path));
    rebuildMenu();
}

void TFileMenuHandler::remove(const QString& path)
{
    m_list.remove(fullPath(path));
    rebuildMenu();
}

bool TFileMenuHandler::holds(const QString& path) const
{
    const QString full = fullPath(path);
    return std::any_of(m_list.entries().begin(), m_list.entries().end(),
        [&](const QString& entry) { return samePath(entry, full); });
}

void TFileMenuHandler::Reopen(QAction* item)
{
    if (!m_fileMenu || !m_separator) {
        return;
    }
    const QList<QAction*> actions = m_fileMenu->actions();
    const qsizetype index = actions.indexOf(item) - actions.indexOf(m_separator) - 1;
    if (index < 0 || index >= m_list.entries().size()) {
        return;
    }
    const QString path = m_list.entries()[index];
    if (!recentFileExists(path)) {
        // The file may come back (a drive not mounted yet): the user says whether the entry
        // goes.
        if (m_prompts.confirm(
                notFoundText(path) + QStringLiteral("\n\nRemove it from the list of recent files?"),
                Prompts::Buttons::YesNo)) {
            m_list.remove(path);
            rebuildMenu();
        }
        return;
    }
    const bool taken = m_onOpen && m_onOpen(path);
    if (taken && m_moveToTop) {
        // The hook may have run an event loop in which the list changed.
        if (index < m_list.entries().size() && m_list.entries()[index] == path) {
            m_list.moveToTop(index);
        } else {
            m_list.putOnTop(path);
        }
    }
    rebuildMenu();
}

void TFileMenuHandler::rebuildMenu()
{
    m_list.trim();
    if (!m_enableMenuList || !m_fileMenu) {
        return;
    }
    if (!m_separator || !m_fileMenu->actions().contains(m_separator.data())) {
        if (!m_separator) {
            // A "-" item is a separator line; a text on it would show as a section label.
            m_separator = new QAction(this);
            m_separator->setSeparator(true);
        }
        m_fileMenu->addAction(m_separator);
    }
    m_separator->setVisible(!m_list.entries().isEmpty());

    const QList<QAction*> actions = m_fileMenu->actions();
    for (qsizetype i = actions.indexOf(m_separator.data()) + 1; i < actions.size(); ++i) {
        QAction* old = actions[i];
        m_fileMenu->removeAction(old);
        if (old->parent() == this) {
            // The item being clicked may be among them; it is deleted once its signal is done.
            old->deleteLater();
        }
    }

    const QStringList& entries = m_list.entries();
    for (qsizetype n = 0; n < entries.size(); ++n) {
        QString caption = QDir::toNativeSeparators(entries[n]);
        caption.replace(u'&', QStringLiteral("&&"));
        auto* item = new QAction(this);
        if (m_addShortcut) {
            caption = QStringLiteral("&%1 ").arg(n + 1) + caption;
            if (n < 9) {
                item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + n)));
            }
        }
        item->setText(caption);
        connect(
            item, &QAction::triggered, this, guarded(m_prompts, [this, item] { Reopen(item); }));
        m_fileMenu->addAction(item);
    }
}

QString TFileMenuHandler::notFoundText(const QString& path) const
{
    QString text = m_notFoundString;
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0) {
        text.replace(at, 2, QDir::toNativeSeparators(path));
    }
    return text;
}

void TFileMenuHandler::showNotFound(const QString& path) { m_prompts.error(notFoundText(path)); }

} // namespace pelorix
