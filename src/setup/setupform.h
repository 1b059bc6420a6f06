// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/passwordkeeper.h"
#include "core/session.h"
#include "setup/themestore.h"

#include <QColor>
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeView;

namespace pelorix {

/// The setup dialog: folders, themes, FTP account, default options and the .csv association.
/// Created once and hidden; closing it only hides it.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    /// The dialog over session's settings and the theme list themes; passwords opens the FTP
    /// password for its page and protects the one typed there.
    TSetupForm(Session& session, ThemeList& themes, const PasswordKeeper& passwords,
        QWidget* parent = nullptr);

    /// How the dialog fits itself to the screen, called at the end of FormCreate with the
    /// design size 1024 x 768; without one the dialog keeps its own size and place.
    void setScaleToScreen(std::function<void(QWidget*, int, int)> scale);

    /// Loads the theme file of the install folder, shows its first theme and fills the edits
    /// from the settings. Shows "Error loading Pelorix Theme file" with the file's path and
    /// answers false when the file cannot be read; the program then ends.
    bool FormCreate();

    /// The model behind ShellTreeView1.
    QFileSystemModel* folderModel() const { return m_folders; }

    // Components, named as the dialog's designer named them.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QLineEdit* installpath;
    QLineEdit* loadpath;
    QLineEdit* savepath;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QTreeView* ShellTreeView1;
    QPushButton* Button8;
    QPushButton* Button10;
    QListWidget* ListBox1;
    QLineEdit* title;
    QLineEdit* same;
    QLineEdit* down;
    QLineEdit* up;
    QLineEdit* textcolor1;
    QLineEdit* textcolor2;
    QLineEdit* textcolor3;
    QLineEdit* textcolor4;
    QLineEdit* toprow;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QColorDialog* ColorDialog1;
    QLineEdit* ftpsite;
    QLineEdit* ftpuser;
    QLineEdit* ftppassword;
    QLineEdit* ftpport;
    // Ours: the protocol (FTP_PROTOCOL) and the temporary name (FTP_TEMP_UPLOAD) of uploads.
    QComboBox* ftpprotocol;
    QCheckBox* ftptempname;
    QLabel* Image1;
    QPushButton* Button7;
    QCheckBox* CheckBox1;
    QPushButton* Button9;

signals:
    /// The theme list was read from the file again: "Quick Themes" is to be refilled.
    void quickThemesChanged();
    /// The theme file could not be read again after "Apply Changes"; the program is to end.
    void fatalThemeError();

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    /// Apply on the "Setup" page; an install folder without a theme file is taken only when
    /// the user lets the current theme file and help pages be copied there.
    void Button8Click();
    void Button7Click();
    void Button9Click();
    void ListBox1Click();
    void Edit1Click();
    void Edit2Click();
    void Edit3Click();
    void Edit4Click();
    void Edit5Click();
    void Edit6Click();
    void Edit7Click();
    void Edit8Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button10Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// Sizes the dialog to its pages, or to the screen's free area when they need more (the
    /// pages then scroll), and keeps it on that screen, centred there when centre is true.
    void fitToScreen(bool centre);
    QWidget* buildSetupPage();
    QWidget* buildThemesPage();
    QWidget* buildFtpPage();
    QWidget* buildOptionsPage();
    void fillListBox();
    void selectTheme(int row);
    int selectedTheme() const;
    Theme editedTheme() const;
    QString selectedFolder() const;
    void pickColor(int box);
    /// Saves the whole record, as every page's Apply does; failures are reported.
    void saveSettings();

    ThemeList& m_themes;
    InstallRec& m_rec;
    Prompts& m_prompts;
    const PasswordKeeper& m_passwords;
    std::function<void(QWidget*, int, int)> m_scale;
    QFileSystemModel* m_folders;
    QScrollArea* m_pages;
    std::array<QLineEdit*, 9> m_themeEdits {};
    std::array<QLineEdit*, 8> m_boxes {};
    QColor m_lastColor = Qt::black;
    int m_rowBeforePress = -1;
    bool m_portTyped = false; // the user typed in "FTP Port" since the page was filled
};

} // namespace pelorix
