/*
 * Drives the windows that show grammar entries with text full of HTML tags, and checks that the
 * tags come out as plain characters. Labels in the panel and status bar are inspected directly.
 * Message boxes block their caller, so a timer-driven watcher reads and answers them from inside
 * the box's own event loop. Both routes use one test for whether a label would treat its text as
 * rich.
 */
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "view/CZettelkramView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

// Entry text is shown exactly as it stands: a grammar word such as
// "<b>ば</b>" keeps its tags wherever it is shown.
namespace {

const std::u16string kWord = u"<b>ば</b>";
const std::u16string kExample = u"<i>それ</i>ば<br>よい";

// Follows QLabel's own rule: under AutoText the label guesses from the text, so a tagged text
// counts as rich unless the format is set to plain.
bool ShowsAsRichText(const QLabel* pLabel)
{
    return pLabel->textFormat() == Qt::RichText
        || (pLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(pLabel->text()));
}

// Five elements numbered 1, 2, 3, 4, 4, as the last one is stored twice. All share one word and
// example, so the expected text does not depend on which entry a game picks.
GrammarStore TaggedStore()
{
    GrammarStore store;
    for (int i = 1; i <= 4; ++i)
        store.push_back({i, kWord, kExample, 1, 0});
    store.push_back(store.back());
    return store;
}

// What a real message box showed: its caption, its text, and whether its
// label would draw that text as rich text.
struct SeenBox
{
    QString strCaption;
    QString strText;
    bool bRich = false;
};

// Answers every real message box that opens while it lives with its first
// button, noting what the box showed.
class BoxWatcher
{
public:
    // The timer is a member, so watching ends when the watcher is destroyed. It must exist before
    // a box opens, since the call that opens the box returns only after the click.
    BoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer can fire again while an answered box is still closing; without the second
            // check that box would be noted twice.
            if (!pBox || pBox == m_pLast)
                return;
            m_pLast = pBox;
            // The name Qt gives the text label inside a QMessageBox. If it is not found, the box
            // counts as rich, so the test fails instead of passing unchecked.
            const QLabel* pLabel = pBox->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            seen.push_back({pBox->windowTitle(), pBox->text(), !pLabel || ShowsAsRichText(pLabel)});
            pBox->buttons().first()->click();
        });
        m_timer.start(5);
    }

    std::vector<SeenBox> seen;

private:
    QTimer m_timer;
    // A box made where the last one stood has the same address.
    QPointer<QMessageBox> m_pLast;
};

TEST(EntryTextTest, PanelAndStatusBarShowTheTagsOfAnEntry)
{
    CZettelkramDoc doc;
    doc.Store() = TaggedStore();
    CMainFrame frame;
    auto* pView = new CZettelkramView(&doc, &frame);
    frame.setCentralWidget(pView);
    WindowWiring windows(doc, *pView);
    windows.OnShowMenu();
    pView->FillGrammarList();
    // Row 1 is the second entry, number 2 of level 1, which gives the heading "[Num:2] <b>ば</b>
    // (1級文法)" below.
    pView->selectRow(1);

    const CMenuDlg* pPanel = windows.Panel();
    const QString strHeading = QStringLiteral("[Num:2] <b>ば</b>  (1級文法)");
    const std::pair<const QLabel*, QString> shown[] = {
        {pPanel->HeadingLabel(), strHeading},
        {pPanel->ExampleLabel(), QString::fromStdU16String(kExample)},
        {frame.PaneLabel(CMainFrame::kPaneNumber), strHeading},
        {frame.PaneLabel(CMainFrame::kPaneExample), QString::fromStdU16String(kExample)},
    };
    for (const auto& [pLabel, strText] : shown) {
        SCOPED_TRACE(strText.toStdString());
        EXPECT_EQ(pLabel->text(), strText);
        EXPECT_FALSE(ShowsAsRichText(pLabel));
    }
}

TEST(EntryTextTest, MessageBoxesShowTheirTextAsItStands)
{
    // Null brings back the real message boxes, which the watcher needs.
    SetMessageBoxes(nullptr);
    BoxWatcher watcher;
    const QString strText = QStringLiteral("<b>ば</b> was not found.");
    MessageBoxes().AppMessage(nullptr, strText);
    MessageBoxes().Message(nullptr, strText, QStringLiteral("Corrent grammar"));
    MessageBoxes().AskYesNo(nullptr, strText, QStringLiteral("Level select"));
    ASSERT_EQ(watcher.seen.size(), 3u);
    for (const SeenBox& box : watcher.seen) {
        SCOPED_TRACE(box.strCaption.toStdString());
        EXPECT_EQ(box.strText, strText);
        EXPECT_FALSE(box.bRich);
    }
}

TEST(EntryTextTest, TheGamesBoxesShowTheMissedEntryWithItsTags)
{
    SetMessageBoxes(nullptr);
    // Passed to the rules by address and declared before the dialog, so it is destroyed after it.
    GrammarStore store = TaggedStore();
    CGameDlg dlg;
    BoxWatcher watcher;
    CGameRules& rules = dlg.RulesForTests();
    rules.SetStore(&store);
    // One whole game with a single miss, driven without the clock or clicks on answers. The miss
    // has to be recorded before the step ends for its entry to appear in the boxes.
    rules.StartGame();
    rules.RecordWrongAnswer();
    rules.EndOfAnswerStep();
    rules.EndGame(false);

    // An ASSERT, because the lines below index the second and third box.
    ASSERT_EQ(watcher.seen.size(), 3u);
    EXPECT_EQ(watcher.seen[1].strCaption, QStringLiteral("Corrent grammar"));
    EXPECT_TRUE(watcher.seen[1].strText.contains(QStringLiteral("[<b>ば</b>]\n -> <i>それ</i>ば<br>よい")))
        << watcher.seen[1].strText.toStdString();
    EXPECT_TRUE(watcher.seen[2].strText.startsWith(QStringLiteral("GameOver\n")));
    EXPECT_TRUE(watcher.seen[2].strText.contains(QStringLiteral("][<b>ば</b>]<i>それ</i>ば<br>よい")))
        << watcher.seen[2].strText.toStdString();
    for (const SeenBox& box : watcher.seen) {
        SCOPED_TRACE(box.strCaption.toStdString());
        EXPECT_FALSE(box.bRich);
    }
}

} // namespace
