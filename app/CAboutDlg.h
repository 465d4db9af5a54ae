#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The modal About box: name and version, the icon, two pictures, the
// dedication line and two links to JLPT sites.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // The link addresses: settings "BlogKorea" and "BlogJapan" of section
    // "ZIVUZUVO", with public defaults.
    static QString KoreanBlogAddress();
    static QString JapaneseBlogAddress();

    // Opens an http or https address in the user's browser; anything else is
    // refused. True when the address was handed to the browser.
    static bool OpenAddress(const QString& strAddress);

    void OnNMClickSyslink1();
    void OnNMClickSyslink2();

    // A rectangle of the template in dialog units, in pixels of the dialog font.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // Test seams: the two links and the OK button.
    QLabel* Link1ForTests() const { return m_stcLink1; }
    QLabel* Link2ForTests() const { return m_stcLink2; }
    QPushButton* OkButtonForTests() const { return m_btnOk; }

private:
    QLabel* m_stcLink1 = nullptr;
    QLabel* m_stcLink2 = nullptr;
    QPushButton* m_btnOk = nullptr;
};
