// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/session.h"
#include "help/aboutlinks.h"

#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>

class QPushButton;

namespace pelorix {

/// A label that reports clicks and double-clicks of the left button.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

/// The About box: the product name, the version and the links to the maker and the author,
/// on the About picture. Created hidden, shown without being modal, hidden by its OK button.
class TPelorixAbout : public QDialog {
    Q_OBJECT
public:
    /// Hands a link to whoever opens it (the desktop's default handler in the program).
    using UrlOpener = std::function<bool(const QUrl&)>;

    /// Builds the box with the given links; openUrl defaults to QDesktopServices::openUrl.
    explicit TPelorixAbout(
        Session& session, QWidget* parent = nullptr, AboutLinks links = {}, UrlOpener openUrl = {});

    const AboutLinks& links() const { return m_links; }
    /// Shown, the title bar offers no buttons: the box is closed with OK.
    void setVisible(bool visible) override;

    QLabel* Image1;
    QLabel* Label4;
    QLabel* Label7;
    QLabel* Label5;
    QLabel* Label6;
    ClickLabel* Label8;
    ClickLabel* Label1;
    ClickLabel* Label2;
    ClickLabel* Label3;
    ClickLabel* Label9;
    QPushButton* Button1;

public slots:
    void Label1Click();
    void Label2Click();
    void Label8Click();
    void Label3DblClick();
    void Label9Click();
    void Button1Click();

private:
    void FormCreate();

    Prompts& m_prompts;
    AboutLinks m_links;
    UrlOpener m_openUrl;
};

} // namespace pelorix
