// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/inifile.h"
#include "workbook/recentlist.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace pelorix {

class Prompts;

/// The recent-files menu: keeps the list of files opened last at the end of FileMenu, opens
/// one again when its item is clicked, and carries out the Open command's dialog. The list
/// is read from IniFolder + IniFileName by Start and written back by End.
class TFileMenuHandler : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString IniFileName READ IniFileName WRITE setIniFileName)
    Q_PROPERTY(QString IniFolder READ IniFolder WRITE setIniFolder)
    Q_PROPERTY(QMenu* FileMenu READ FileMenu WRITE setFileMenu)
    Q_PROPERTY(QFileDialog* OpenDialog READ OpenDialog WRITE setOpenDialog)
    Q_PROPERTY(int MaxList READ MaxList WRITE setMaxList)
    Q_PROPERTY(QString NotFoundString READ NotFoundString WRITE setNotFoundString)
    Q_PROPERTY(bool AddShortcut READ AddShortcut WRITE setAddShortcut)
    Q_PROPERTY(int NewItemImageIndex READ NewItemImageIndex WRITE setNewItemImageIndex)
    Q_PROPERTY(bool EnableMenuList READ EnableMenuList WRITE setEnableMenuList)
    Q_PROPERTY(bool MoveToTop READ MoveToTop WRITE setMoveToTop)
    Q_PROPERTY(int ParamCountLook READ ParamCountLook WRITE setParamCountLook)

public:
    /// The open hook: opens the file and answers whether it was taken.
    using OpenHook = std::function<bool(const QString& path)>;

    /// Missing files are reported through prompts, which must outlive the component.
    explicit TFileMenuHandler(Prompts& prompts, QObject* parent = nullptr);
    /// Runs End.
    ~TFileMenuHandler() override;

    QString IniFileName() const { return m_iniFileName; }
    /// The name of the list file inside IniFolder; empty: no list file.
    void setIniFileName(const QString& name) { m_iniFileName = name; }
    QString IniFolder() const { return m_iniFolder; }
    /// The folder of the list file, ending with "/" (the file's path is IniFolder +
    /// IniFileName); empty: Start takes the program's folder.
    void setIniFolder(const QString& folder) { m_iniFolder = folder; }
    QMenu* FileMenu() const { return m_fileMenu; }
    /// The menu whose end receives the recent items; set it before the list is first shown.
    void setFileMenu(QMenu* menu) { m_fileMenu = menu; }
    QFileDialog* OpenDialog() const { return m_openDialog; }
    /// The dialog of Open; it is run with exec() and read through selectedFiles().
    void setOpenDialog(QFileDialog* dialog) { m_openDialog = dialog; }
    int MaxList() const { return m_list.MaxList(); }
    /// The most entries kept; a value above 35 stores 35.
    void setMaxList(int value) { m_list.setMaxList(value); }
    QString NotFoundString() const { return m_notFoundString; }
    /// The message for a missing file; its first "%s" receives the full path.
    void setNotFoundString(const QString& text) { m_notFoundString = text; }
    const OpenHook& OnOpen() const { return m_onOpen; }
    void setOnOpen(OpenHook hook) { m_onOpen = std::move(hook); }
    bool AddShortcut() const { return m_addShortcut; }
    /// true: items are numbered "&1 ", "&2 ", ... and the first nine take Ctrl+1 .. Ctrl+9.
    void setAddShortcut(bool on) { m_addShortcut = on; }
    int NewItemImageIndex() const { return m_newItemImageIndex; }
    /// Kept for the owner; the component has no image list, so items show no image.
    void setNewItemImageIndex(int index) { m_newItemImageIndex = index; }
    bool EnableMenuList() const { return m_enableMenuList; }
    void setEnableMenuList(bool on) { m_enableMenuList = on; }
    bool MoveToTop() const { return m_moveToTop; }
    void setMoveToTop(bool on) { m_moveToTop = on; }
    int ParamCountLook() const { return m_paramCountLook; }
    /// The number of the command-line parameter that Start puts on the list when it names an
    /// existing file; 0: none.
    void setParamCountLook(int number) { m_paramCountLook = number; }

    /// The list, most recent first.
    const QStringList& entries() const { return m_list.entries(); }
    /// The separator put into FileMenu; null until the menu is first rebuilt.
    QAction* separator() const { return m_separator; }

    /// The Open command: runs OpenDialog; a chosen file that does not exist is reported, an
    /// existing one goes to OnOpen and, when taken, to the top of the list.
    void Open();
    /// Runs when the main window is first shown: settles IniFolder, reads the list file and
    /// puts the file named by parameter ParamCountLook of arguments (arguments[0] being the
    /// program) on top. Failures while reading are silent and keep End from writing.
    void Start(const QStringList& arguments);
    /// Puts the file named by parameter ParamCountLook of arguments on top, when it exists.
    void putParameterOnTop(const QStringList& arguments);
    /// Writes the list to the list file when Start read it; failures are silent. Runs once.
    void End();
    /// Puts path at the top of the list (moved there when the list holds it) and rebuilds the
    /// menu; the file is not opened.
    void add(const QString& path);
    /// Takes the entry of path off the list, if it is there, and rebuilds the menu.
    void remove(const QString& path);
    /// Whether the list holds an entry of path.
    bool holds(const QString& path) const;

private:
    void Reopen(QAction* item);
    void rebuildMenu();
    QString notFoundText(const QString& path) const;
    void showNotFound(const QString& path);

    Prompts& m_prompts;
    RecentList m_list;
    IniFile m_ini;
    bool m_iniOpen = false;
    QPointer<QMenu> m_fileMenu;
    QPointer<QFileDialog> m_openDialog;
    QPointer<QAction> m_separator;
    QString m_iniFileName = QStringLiteral("Options.ini");
    QString m_iniFolder;
    QString m_notFoundString = QStringLiteral("File %s not found.");
    OpenHook m_onOpen;
    bool m_addShortcut = false;
    int m_newItemImageIndex = -1;
    bool m_enableMenuList = true;
    bool m_moveToTop = true;
    int m_paramCountLook = 0;
};

} // namespace pelorix
