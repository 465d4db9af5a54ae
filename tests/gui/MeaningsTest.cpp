/*
 * These tests follow meanings and sentence translations from tab-separated text to the places that
 * show them: the list's tooltips and accessible descriptions, and the panel's heading and example.
 * The fixture fills a document, then builds a window with the list view on it. Neither view nor
 * panel is expected to follow a change in the data by itself, so a test calls FillGrammarList() or
 * ShowGrammar() after changing the document. One test instead starts the whole application twice
 * on temporary folders, without and with the companion files. Throughout, markup in a meaning must
 * come out as plain characters.
 */
#include "RecordingBoxes.h"
#include "app/CZettelkramApp.h"
#include "app/WindowWiring.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "storage/GrammarSave.h"
#include "document/CDataPaths.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "ui/PlainToolTip.h"
#include "view/CGrammarListModel.h"
#include "view/CZettelkramView.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// The example is built from the word, so Entry(2, u"ものの", 2) gets the sentence 例文：ものの. The
// translation test uses that exact sentence as its key; changing the prefix here breaks the match
// there.
GrammarRecord Entry(int nNum, std::u16string word, int nLevel)
{
    return GrammarRecord{nNum, word, u"例文：" + word, nLevel, 0};
}

// Two entries with a meaning (one of them with markup in it), one without.
class MeaningsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder is a member of the fixture, so TearDown() must unset it before the fixture
        // goes.
        SetMessageBoxes(&boxes);
        doc.Store() = {Entry(1, u"をものともせず", 1), Entry(2, u"ものの", 2), Entry(3, u"<b>ば</b>", 2)};
        doc.Store().push_back(doc.Store().back());
        Meanings meanings;
        meanings.AddText("をものともせず\tin spite of (an obstacle); undaunted by\n"
                         "<b>ば</b>\tif <i>not</i> bold\n");
        // The meanings are moved into the document; the local object must not be used after this.
        doc.SetCompanions({}, std::move(meanings));
        frame = std::make_unique<QMainWindow>();
        view = new CZettelkramView(&doc);
        frame->setCentralWidget(view);
        frame->resize(900, 400);
        frame->show();
    }

    void TearDown() override
    {
        QToolTip::hideText();
        // The panel was created with the frame as its parent. Deleting it first takes it off the
        // frame's list of children, so the frame does not delete it a second time. In tests
        // without a panel the pointer is null and this does nothing.
        delete panel;
        frame.reset();
        SetMessageBoxes(nullptr);
    }

    // What a pointer resting on the widget at `pos` shows.
    static QString HoverText(QWidget* pWidget, QPoint pos)
    {
        // A tooltip hides after a short fade; the next one starts from none.
        QToolTip::hideText();
        // The wait ends after five seconds at the latest, so a tooltip that stays up can't hang
        // the test.
        QDeadlineTimer deadline(5000);
        while (QToolTip::isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The event is handled before sendEvent() returns, so the tooltip can be read at once. The
        // text comes back as it was handed to QToolTip, which is why callers compare it with
        // PlainToolTip() and not with the bare meaning.
        QHelpEvent event(QEvent::ToolTip, pos, pWidget->mapToGlobal(pos));
        QApplication::sendEvent(pWidget, &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    QString CellHover(int nRow, int nColumn) const
    {
        const QRect rect = view->visualRect(view->Model()->index(nRow, nColumn));
        // The rectangle is in viewport coordinates, so the event goes to the viewport and not to
        // the view itself.
        return HoverText(view->viewport(), rect.center());
    }

    QString CellDescription(int nRow, int nColumn) const
    {
        QAccessibleInterface* pTable = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface* pCell = pTable->tableInterface()->cellAt(nRow, nColumn);
        // A missing cell gets a text of its own. An empty string would pass as a cell that rightly
        // has no description.
        return pCell ? pCell->text(QAccessible::Description) : QStringLiteral("(no cell)");
    }

    RecordingBoxes boxes;
    CZettelkramDoc doc;
    std::unique_ptr<QMainWindow> frame;
    // Owned by the frame once it is the central widget, so it is gone after frame.reset().
    CZettelkramView* view = nullptr;
    CMenuDlg* panel = nullptr;
};

const QString kUndaunted = QStringLiteral("in spite of (an obstacle); undaunted by");
const QString kMarkup = QStringLiteral("if <i>not</i> bold");

TEST_F(MeaningsTest, ARowsWordAndExampleCellsCarryItsMeaning)
{
    view->FillGrammarList();
    // The store holds four records, the last one twice, and the list shows three rows.
    ASSERT_EQ(view->Model()->rowCount(), 3);
    struct Cell
    {
        int nRow;
        int nColumn;
        QString strMeaning; // empty: no tooltip and no description
    };
    const Cell cells[] = {
        {0, CGrammarListModel::kGrammar, kUndaunted}, {0, CGrammarListModel::kExample, kUndaunted},
        {0, CGrammarListModel::kNumber, {}},          {0, CGrammarListModel::kLevel, {}},
        {0, CGrammarListModel::kIncorrect, {}},       {1, CGrammarListModel::kGrammar, {}},
        {1, CGrammarListModel::kExample, {}},         {2, CGrammarListModel::kGrammar, kMarkup},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.nRow << " column " << c.nColumn);
        const QModelIndex index = view->Model()->index(c.nRow, c.nColumn);
        // The description is checked twice: in the model's data, and as assistive software gets it
        // through the accessibility interface.
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(), c.strMeaning);
        EXPECT_EQ(CellDescription(c.nRow, c.nColumn), c.strMeaning);
        // Shown as it stands: the markup of the meaning is not taken.
        EXPECT_EQ(CellHover(c.nRow, c.nColumn),
                  c.strMeaning.isEmpty() ? QString() : PlainToolTip(c.strMeaning));
        if (c.strMeaning.isEmpty()) {
            // Without a meaning the role has to give no value at all; an empty string would still
            // be a valid one.
            EXPECT_FALSE(index.data(Qt::ToolTipRole).isValid());
        }
    }
    // The cells' own texts are those of a list without meanings.
    EXPECT_EQ(view->Model()->index(2, CGrammarListModel::kGrammar).data().toString(),
              QStringLiteral("<b>ば</b>"));
    EXPECT_EQ(view->Model()->index(0, CGrammarListModel::kExample).data().toString(),
              QStringLiteral("例文：をものともせず"));
}

TEST_F(MeaningsTest, ThePanelHeadingCarriesTheMeaningOfTheEntryItShows)
{
    panel = new CMenuDlg(frame.get());
    panel->SetLinks({&doc});
    // A fixed result in place of a random number keeps the panel's choices the same on every run.
    panel->SetRandForTests([] { return 0; });
    panel->OnInitDialog();
    panel->show();
    // The start-up tick shows an entry of its own; it is past before the
    // hovering below lets timers run.
    panel->OnTimer(IDT_PANEL_START);
    ASSERT_FALSE(panel->IsTimerRunning(IDT_PANEL_START));

    const struct
    {
        int nIndex;
        QString strMeaning;
    } shows[] = {{0, kUndaunted}, {1, {}}, {2, kMarkup}, {1, {}}};
    // The entry without a meaning is shown after each of the other two, so a tooltip or
    // description left over from the entry before would be noticed.
    for (const auto& s : shows) {
        SCOPED_TRACE(s.nIndex);
        panel->ShowGrammar(s.nIndex);
        QLabel* pHeading = panel->HeadingLabel();
        EXPECT_EQ(pHeading->accessibleDescription(), s.strMeaning);
        EXPECT_EQ(pHeading->toolTip().isEmpty(), s.strMeaning.isEmpty());
        EXPECT_EQ(HoverText(pHeading, pHeading->rect().center()),
                  s.strMeaning.isEmpty() ? QString() : PlainToolTip(s.strMeaning));
        // The example below has no tooltip of its own.
        EXPECT_TRUE(panel->ExampleLabel()->toolTip().isEmpty());
    }
}

TEST(CompanionFilesAtStartTest, TheFilesBesideTheGrammarFileAreReadOnceAtStart)
{
    const QString strFont = QStringLiteral(ZK_DATA_DIR "/azuki.ttf");
    if (!QFile::exists(strFont))
        GTEST_SKIP() << "azuki.ttf has not been built";
    CZettelkramApp* app = CZettelkramApp::Instance();
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    QTemporaryDir programDir;
    QTemporaryDir fontsDir;
    // The font folder is a setting of the whole program, so the old value is kept and put back at
    // the end for the tests that run later.
    const QString oldFonts = CZettelkramApp::FontFolder();
    CDataPaths::SetNamedPortableFolder(programDir.path());
    CZettelkramApp::SetFontFolderForTests(fontsDir.path());
    QFile::copy(strFont, programDir.filePath(QStringLiteral("azuki.ttf")));
    GrammarStore store{Entry(1, u"ともなると", 1), Entry(2, u"ともなれば", 1), Entry(3, u"ものの", 2)};
    // As in the fixture, the last record is stored twice: three entries make a store of four.
    store.push_back(store.back());
    ASSERT_TRUE(SaveGrammarFile(programDir.filePath(QStringLiteral("JLPTGrammar.dat")).toStdString(), store));

    const auto start = [&] {
        ASSERT_TRUE(app->InitInstance({QStringLiteral("zettelkram")}));
        app->Windows()->Panel()->OnBnClickedGame();
        ASSERT_NE(app->Windows()->Game(), nullptr);
        // The addresses are compared, not the contents: the game must use the document's own
        // object. An equal copy would fail here.
        EXPECT_EQ(app->Windows()->Game()->RulesForTests().Confusable(), &app->Document()->Confusable());
    };
    // The game window goes with the windows, before the document it reads.
    const auto end = [&] { app->ExitInstance(); };
    // The view is asked for on each call, so no pointer from the first start is used after the
    // second.
    const auto tooltip = [&](int nRow) {
        return app->View()
            ->Model()
            ->index(nRow, CGrammarListModel::kGrammar)
            .data(Qt::ToolTipRole)
            .toString();
    };

    // Without the files: nothing, and no message.
    start();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(app->Document()->GetMeanings().empty());
    EXPECT_TRUE(app->Document()->Confusable().empty());
    EXPECT_TRUE(tooltip(0).isEmpty());
    end();

    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the next start reads it.
    std::ofstream(programDir.filePath(QStringLiteral("meanings.tsv")).toStdString()) << "ものの\talthough\n";
    std::ofstream(programDir.filePath(QStringLiteral("confusable.tsv")).toStdString())
        << "ともなると\tともなれば\n";
    start();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(app->Document()->Confusable().AreConfusable(u"ともなると", u"ともなれば"));
    // Only ものの has a line in the file. It is the third entry and so row 2, while row 0 stays
    // without a tooltip.
    EXPECT_TRUE(tooltip(0).isEmpty());
    EXPECT_EQ(tooltip(2), PlainToolTip(QStringLiteral("although")));

    end();
    QFontDatabase::removeAllApplicationFonts();
    CZettelkramApp::SetFontFolderForTests(oldFonts);
    CDataPaths::SetNamedPortableFolder({});
    SetMessageBoxes(nullptr);
}

TEST(PlainToolTipTest, ShowsTheGlossAsItStandsOnOneLine)
{
    // What a tooltip label makes of the text: every character as written, and
    // no break inside a gloss of about sixty characters.
    const QString strGloss =
        QStringLiteral("V-ta + \u62cd\u5b50\u306b: the moment <b>(one did)</b>, by accident & as");
    QLabel label;
    label.setWordWrap(true);
    label.setText(PlainToolTip(strGloss));
    QTextDocument document;
    document.setHtml(PlainToolTip(strGloss));
    EXPECT_EQ(document.toPlainText(), strGloss);
    // Word wrap is on, so a gloss that could break would make the label taller than one holding a
    // single letter.
    EXPECT_EQ(label.sizeHint().height(), QLabel(QStringLiteral("x")).sizeHint().height());
    // An empty text must stay empty: Qt shows no tooltip for an empty string, but would for bare
    // markup.
    EXPECT_TRUE(PlainToolTip(QString()).isEmpty());
}

} // namespace

// A sentence's translation follows the meaning in the example cell's tooltip
// and description, and is the panel's example tooltip, only while the entry's
// example is the very sentence translated.
TEST_F(MeaningsTest, TheTranslationOfTheExampleIsShownWhileTheSentenceIsTheOneTranslated)
{
    Translations translations;
    // Each line holds the word, the sentence and its translation. The sentence is part of the key
    // and must equal the entry's example character by character.
    translations.AddText("をものともせず\t例文：をものともせず\tUndaunted by the example\n"
                         "ものの\t例文：ものの\tThough an example\n");
    doc.SetTranslations(std::move(translations));
    view->FillGrammarList();
    const auto description = [&](int nRow, int nColumn) {
        return view->Model()->index(nRow, nColumn).data(Qt::AccessibleDescriptionRole).toString();
    };
    // The meaning comes first and the translation on a new line. Entry 1 below has no meaning, so
    // its translation stands alone with no line break before it.
    EXPECT_EQ(description(0, CGrammarListModel::kExample),
              kUndaunted + QStringLiteral("\nUndaunted by the example"));
    EXPECT_EQ(description(0, CGrammarListModel::kGrammar), kUndaunted);
    EXPECT_EQ(description(1, CGrammarListModel::kExample), QStringLiteral("Though an example"));
    EXPECT_EQ(CellHover(1, CGrammarListModel::kExample), PlainToolTip(QStringLiteral("Though an example")));

    panel = new CMenuDlg(frame.get());
    panel->SetLinks({&doc});
    panel->SetRandForTests([] { return 0; });
    panel->OnInitDialog();
    // The start-up tick would choose an entry itself, so it is run before ShowGrammar() picks the
    // one to check.
    panel->OnTimer(IDT_PANEL_START);
    panel->ShowGrammar(1);
    EXPECT_EQ(panel->ExampleLabel()->accessibleDescription(), QStringLiteral("Though an example"));
    EXPECT_EQ(panel->ExampleLabel()->toolTip(), PlainToolTip(QStringLiteral("Though an example")));

    // The learner edits the sentence: its translation no longer applies.
    doc.Store()[1].strExample = u"自分の文ものの";
    // The stored sentence now differs from the translated one. The word of this row has no meaning
    // either, so nothing is left and the description is empty.
    view->FillGrammarList();
    EXPECT_TRUE(description(1, CGrammarListModel::kExample).isEmpty());
    panel->ShowGrammar(1);
    EXPECT_TRUE(panel->ExampleLabel()->toolTip().isEmpty());
}
