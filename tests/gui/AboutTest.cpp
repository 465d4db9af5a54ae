/*
 * Checks the About box: its texts and layout, which addresses its links pass on, and how it is run
 * and closed. Link tests put a recorder in place of the browser, so a click ends in a list that
 * can be compared. Tests that change the stored addresses or the user folder put that shared state
 * back, since later tests in the same process read it too.
 */
#include "app/CAboutDlg.h"
#include "app/CZettelkramApp.h"
#include "document/CDataPaths.h"
#include "document/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the addresses the program hands to the browser.
class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    // The schemes that must be refused are caught as well, so an address let through by mistake
    // lands in the list instead of starting an outside program. Qt calls the handler by its name,
    // which is why Open has to be invokable and the class needs its moc output.
    BrowserRecorder()
    {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // The handlers are registered for the whole process, so they must not outlive this object.
    ~BrowserRecorder() override
    {
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    Q_INVOKABLE void Open(const QUrl& url) { opened << url.toString(); }

    QStringList opened;
};

// Collects just the labels whose format is plain text. A text found here is therefore also known
// to be shown literally, never read as markup.
QStringList PlainTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* pLabel : dialog.findChildren<QLabel*>()) {
        if (pLabel->textFormat() == Qt::PlainText)
            texts << pLabel->text();
    }
    return texts;
}

TEST(AboutTest, ShowsTheTemplateTextsAndPictures)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Zettelkram"));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_TRUE(PlainTexts(dlg).contains(QStringLiteral("Zettelkram, Version 2.0")));
    EXPECT_TRUE(PlainTexts(dlg).contains(QStringLiteral("PS : This program for Odabel")));
    EXPECT_EQ(dlg.OkButtonForTests()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dlg.OkButtonForTests()->isDefault());

    // Everything sits where the template's dialog units put it.
    EXPECT_EQ(dlg.size(), dlg.MapDialogRect(0, 0, 312, 274).size());
    EXPECT_EQ(dlg.OkButtonForTests()->geometry(), dlg.MapDialogRect(179, 245, 122, 19));
    EXPECT_EQ(dlg.Link1ForTests()->geometry(), dlg.MapDialogRect(11, 244, 156, 10));
    EXPECT_EQ(dlg.Link2ForTests()->geometry(), dlg.MapDialogRect(11, 255, 156, 10));

    // The pictures take their own sizes.
    const QLabel* pColour = dlg.findChild<QLabel*>(QStringLiteral("Colour"));
    const QLabel* pMono = dlg.findChild<QLabel*>(QStringLiteral("Mono"));
    ASSERT_TRUE(pColour && pMono);
    // Dialog units give just the corner of a picture; its size is in pixels and does not scale
    // with the dialog's font.
    EXPECT_EQ(pColour->geometry(), QRect(dlg.MapDialogRect(7, 7, 0, 0).topLeft(), QSize(241, 380)));
    EXPECT_EQ(pMono->geometry(), QRect(dlg.MapDialogRect(177, 39, 0, 0).topLeft(), QSize(187, 252)));
    EXPECT_EQ(pColour->pixmap().size(), QSize(241, 380));
}

TEST(AboutTest, LinksShowAndOpenTheirAddressesEachClick)
{
    BrowserRecorder browser;
    CAboutDlg dlg;
    EXPECT_EQ(
        dlg.Link1ForTests()->text(),
        QStringLiteral("Blog in Korea : <a href=\"https://www.jlpt.or.kr/\">https://www.jlpt.or.kr/</a>"));
    EXPECT_EQ(
        dlg.Link2ForTests()->text(),
        QStringLiteral("Blog in Japan : <a href=\"https://www.jlpt.jp/e/\">https://www.jlpt.jp/e/</a>"));

    // Emitting the signal stands in for a mouse click. The first address is sent twice because a
    // visited link must open again.
    emit dlg.Link1ForTests()->linkActivated(QStringLiteral("https://www.jlpt.or.kr/"));
    emit dlg.Link1ForTests()->linkActivated(QStringLiteral("https://www.jlpt.or.kr/"));
    emit dlg.Link2ForTests()->linkActivated(QStringLiteral("https://www.jlpt.jp/e/"));
    EXPECT_EQ(browser.opened,
              (QStringList{"https://www.jlpt.or.kr/", "https://www.jlpt.or.kr/", "https://www.jlpt.jp/e/"}));
}

TEST(AboutTest, OnlyWebAddressesGoToTheBrowser)
{
    BrowserRecorder browser;
    struct Case
    {
        const char* address;
        bool bOpened;
    };
    const Case cases[] = {
        {"https://www.jlpt.jp/e/", true},
        {"http://example.org/blog", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"", false},
        {"https://", false},
        {"www.jlpt.jp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAboutDlg::OpenAddress(QString::fromLatin1(c.address)), c.bOpened) << c.address;
    // Three of the nine rows are expected to open, so a refused address that still reached the
    // browser would raise this count.
    EXPECT_EQ(browser.opened.size(), 3);
}

TEST(AboutTest, AddressesComeFromSettingsAndStayText)
{
    const QString kSection = QString::fromLatin1(Settings::kSection);
    const auto set = [&](const char* korea, const char* japan) {
        Settings::WriteString(kSection, QStringLiteral("BlogKorea"), QString::fromLatin1(korea));
        Settings::WriteString(kSection, QStringLiteral("BlogJapan"), QString::fromLatin1(japan));
    };
    // The first address carries markup and the second a scheme that is not for the web.
    BrowserRecorder browser;
    set("https://example.org/<b>x</b>", "file:///etc/passwd");
    {
        CAboutDlg dlg;
        // The link label is rich text, so the brackets of the address must arrive escaped or they
        // would turn into bold type.
        EXPECT_TRUE(dlg.Link1ForTests()->text().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
        dlg.OnNMClickSyslink1();
        dlg.OnNMClickSyslink2();
    }
    // Neither click gets through, the first one even though its scheme is https.
    EXPECT_TRUE(browser.opened.isEmpty());

    set("https://example.org/zk", "http://example.jp/zk");
    {
        CAboutDlg dlg;
        dlg.OnNMClickSyslink1();
        dlg.OnNMClickSyslink2();
    }
    EXPECT_EQ(browser.opened, (QStringList{"https://example.org/zk", "http://example.jp/zk"}));
    // Without these removals the test that expects the default addresses could read the ones set
    // here.
    Settings::Remove(kSection, QStringLiteral("BlogKorea"));
    Settings::Remove(kSection, QStringLiteral("BlogJapan"));
}

// The box's text keeps its fixed version; the tool tip tells the version
// built and the grammar file in use, whose path is shown as it stands even
// where it looks like markup.
TEST(AboutTest, ToolTipNamesTheVersionBuiltAndTheGrammarFileInUse)
{
    const QString strTestsFolder = CDataPaths::UserFolder();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder name holds tags and an ampersand, which would vanish or change if the path went
    // into the tool tip unescaped.
    CDataPaths::SetUserFolderForTests(dir.path() + QStringLiteral("/<b>A & B</b>"));
    const QString strInUse = QDir::toNativeSeparators(CDataPaths::ForThisProcess().GrammarFile());
    CAboutDlg dlg;
    // The folder is put back before the tool tip is read, so the path must have been fixed when
    // the box was built.
    CDataPaths::SetUserFolderForTests(strTestsFolder);

    QTextDocument shown;
    // Rendering the tool tip as HTML and taking its plain text gives what the user sees, so the
    // path must come back character for character.
    shown.setHtml(dlg.toolTip());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Zettelkram " ZK_VERSION "\nGrammar file: ") + strInUse);
    EXPECT_TRUE(PlainTexts(dlg).contains(QStringLiteral("Zettelkram, Version 2.0")));
}

TEST(AboutTest, AppAboutRunsTheBoxModallyUntilOkOrEscape)
{
    for (const bool bEscape : {false, true}) {
        QString strTitle;
        // OnAppAbout blocks until the box closes, so the closing step is queued beforehand and
        // runs inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            strTitle = pDlg->windowTitle();
            if (bEscape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(pDlg, &escape);
            } else {
                pDlg->OkButtonForTests()->click();
            }
        });
        CZettelkramApp::OnAppAbout();
        EXPECT_EQ(strTitle, QStringLiteral("About Zettelkram"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace

#include "AboutTest.moc"
