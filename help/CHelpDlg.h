#pragma once

#include <QDialog>

class QTextBrowser;

// The help window: the shipped help pages in a browser that is read and
// followed by keyboard (Tab to a link, Enter to follow it, Alt+Left back) and
// by screen readers. One window, not modal: the program goes on behind it.
class CHelpDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CHelpDlg(QWidget* parent = nullptr);

    // Shows a page of the help ("index.html", "keys.html", ...) and brings the
    // window up with the focus in the page.
    void ShowPage(const QString& strPage);

    // The page shown, for tests.
    QTextBrowser* Browser() const { return m_pBrowser; }

private:
    QTextBrowser* m_pBrowser = nullptr;
};
