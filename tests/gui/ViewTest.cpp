/*
 * Drives the grammar list of the main window and checks what the user would see: column titles and
 * widths, the rows a level filter leaves, selection, sorting, and loading and saving the grammar
 * file. The tests put records straight into the document's store, fill the list from it, then act
 * through clicks, keys or direct calls. Results are read back from the model, the status bar panes
 * and the panel's labels, which follow the row that was picked. A store position and a shown row
 * are different numbers once a filter or a sort is in force, and many expected values depend on
 * which one is meant. The store ends in a trailer record that repeats the last entry and must not
 * be listed.
 */
#include "WiredWindows.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "grammar/GrammarFile.h"
#include "panel/CMenuDlg.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "view/CGrammarListModel.h"
#include "view/CZettelkramView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fstream>
#include <memory>

namespace {

GrammarRecord Entry(int nNum, std::u16string word, int nLevel, int nIncorrect = 0)
{
    // The example sentence is built from the word, so a test can tell the text expected in the
    // second status pane from the word alone.
    return GrammarRecord{nNum, word, u"例文 " + word, nLevel, nIncorrect};
}

// Levels 1, 2, 1, 3, 2 and the trailer record.
GrammarStore Fixture()
{
    // Numbers are the store position plus one: entry 5 is at position 4. Entry 2 alone has wrong
    // answers, which puts it on top when a test sorts by that column.
    GrammarStore store{Entry(1, u"につけ", 1), Entry(2, u"ものの", 2, 12), Entry(3, u"わけだ", 1),
                       Entry(4, u"とする", 3), Entry(5, u"ばかりに", 2)};
    // The copy makes six records of five entries; position 5 is the trailer and has no row.
    store.push_back(store.back());
    return store;
}

// The main window with the list as its view, wired to a panel when the test
// asks for one.
class ViewTest : public WiredWindowsTest
{
protected:
    // The store is filled before the wiring. Tests that change the store or the filter afterwards
    // call FillGrammarList themselves.
    void SetUp() override
    {
        doc.Store() = Fixture();
        frame.resize(900, 400);
        Wire();
    }

    // Creates the panel through the menu handler on the first call and only changes its filter on
    // later ones, so a test may call it repeatedly. Filter 0 lists every level, 1 leaves out level
    // 2, and 2 leaves out level 1; level 3 stays listed under each. The callers refill the list
    // afterwards, before they look at its rows.
    void UsePanel(int nLevelFilter)
    {
        if (!panel) {
            windows->OnShowMenu();
            panel = windows->Panel();
        }
        panel->SetLevelFilterForTests(static_cast<LevelFilter>(nLevelFilter));
        // The panel tells the document a level it chose; this one was set.
        doc.SetLevelFilter(panel->GetLevelFilter(), panel->LevelChecked(), false);
    }

    // Reads through the model row by row, so the texts come in the order shown, after filter and
    // sort, and not in store order.
    QStringList Column(int nColumn) const
    {
        QStringList texts;
        const CGrammarListModel* pModel = view->Model();
        for (int nRow = 0; nRow < pModel->rowCount(); ++nRow)
            texts << pModel->index(nRow, nColumn).data().toString();
        return texts;
    }

    // What the panel shows: its labels' texts.
    QString PanelText() const
    {
        // The texts of all labels are joined, so a test can look for one heading or compare the
        // panel's whole text before and after an action. The panel must exist: UsePanel comes
        // first.
        QStringList texts;
        for (const QLabel* pLabel : panel->findChildren<QLabel*>())
            texts << pLabel->text();
        return texts.join(QLatin1Char('|'));
    }

    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : view->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }

    // Null until UsePanel is called; a test that opens the panel in another way has to ask the
    // wiring for it.
    CMenuDlg* panel = nullptr;
};

TEST_F(ViewTest, ColumnsHaveTheirTitlesAndFixedWidths)
{
    struct Column
    {
        const char* title;
        int nWidth;
    };
    // The titles are compared letter by letter, including their spelling and the space at the end
    // of the third.
    const Column columns[] = {{"Number", 70},
                              {"Japanese grammar word", 150},
                              {"Using a example grammar word ", 500},
                              {"JLPT Level", 70},
                              {"Incorrent Count", 110}};
    ASSERT_EQ(view->model()->columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString(),
                  QString::fromLatin1(columns[i].title));
        // Wider only where the heading needs it (ColumnsWidenOnlyForAHeading...).
        EXPECT_GE(view->columnWidth(i), columns[i].nWidth) << i;
        EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(i), QHeaderView::Interactive);
    }
    EXPECT_EQ(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(view->showGrid());

    // A refill leaves the columns as they are.
    view->setColumnWidth(2, 321);
    // 321 differs from the preset 500, so a refill that set the widths again would show up here.
    view->FillGrammarList();
    EXPECT_EQ(view->columnWidth(2), 321);
}

// The columns keep their widths where their headings fit in the font in
// use; a heading that does not fit widens its column just enough. At 11
// points "Japanese grammar word", "JLPT Level" and "Incorrent Count" were cut.
TEST(ViewFontTest, ColumnsWidenOnlyForAHeadingThatDoesNotFitTheFont)
{
    // The font belongs to the whole application, so it is put back at the end; otherwise later
    // tests would measure with 16 points. The loop uses only EXPECT checks, which do not leave the
    // test early, so the restoring line is reached.
    const QFont appFont = QApplication::font();
    CZettelkramDoc doc;
    for (int nPoints : {5, 9, 11, 16}) {
        SCOPED_TRACE(nPoints);
        QFont font = appFont;
        font.setPointSize(nPoints);
        QApplication::setFont(font);
        // A new view for each size, made after the font is set, because the widths read below are
        // the ones it has right after construction.
        CZettelkramView view(&doc);
        QHeaderView* pHeader = view.horizontalHeader();
        const int nMargin = pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
        const QFontMetrics metrics(pHeader->font());
        int nWidened = 0;
        for (int i = 0; i < CGrammarListModel::kColumnCount; ++i) {
            // A heading needs the width of its text plus the header margin on both sides.
            const int nNeeded = metrics.horizontalAdvance(CGrammarListModel::ColumnTitle(i)) + 2 * nMargin;
            const int nWidth = view.columnWidth(i);
            EXPECT_GE(nWidth, nNeeded) << "heading " << i << " fits";
            // A width is either the preset or exactly what the heading needs. With a preset of
            // 150, a heading that needs 180 must give 180, while one that needs 120 leaves 150.
            if (nWidth != CGrammarListModel::ColumnWidth(i)) {
                EXPECT_EQ(nWidth, nNeeded) << "widened just enough";
                ++nWidened;
            }
        }
        // The two ends of the range prove that both branches occur: at 5 points nothing is
        // widened, and from 11 points on at least the grammar word column is.
        if (nPoints == 5)
            EXPECT_EQ(nWidened, 0);
        if (nPoints >= 11)
            EXPECT_GT(view.columnWidth(CGrammarListModel::kGrammar), 150);
    }
    QApplication::setFont(appFont);
}

// Home and End, with Ctrl or without, select the first and the last row
// listed, in the order shown, and show its entry.
TEST_F(ViewTest, HomeAndEndSelectTheFirstAndLastListedRows)
{
    UsePanel(0);
    view->FillGrammarList();
    frame.show();
    view->setFocus();
    // Starts on a middle row, so that Home and End both have to move. It comes before the
    // connection below, so this pick is not recorded.
    view->SelectEntry(2);
    std::vector<int> picked;
    QObject::connect(view, &CZettelkramView::EntryPicked, view,
                     [&](int nIndex, const GrammarRecord&) { picked.push_back(nIndex); });
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Home, Qt::NoModifier},
        {Qt::Key_End, Qt::NoModifier},
        {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier},
    };
    // Five entries are listed under filter 0, so this is row 4.
    const int nLast = view->Model()->rowCount() - 1;
    for (const auto& [key, mods] : keys) {
        QTest::keyClick(view, key, mods);
        const int nRow = key == Qt::Key_Home ? 0 : nLast;
        EXPECT_EQ(view->currentIndex().row(), nRow);
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().row(), nRow);
    }
    // The current row and the selection each tell of the pick.
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    // With no filter and no sort, rows equal store positions, so the four keys give 0, 4, 0, 4
    // once neighbouring repeats are merged.
    EXPECT_EQ(picked, (std::vector<int>{0, 4, 0, 4}));

    // Sorted, the ends are those shown: "Incorrent Count" puts entry 2 first.
    view->OnHeaderClicked(CGrammarListModel::kIncorrect);
    QTest::keyClick(view, Qt::Key_Home);
    // The signal carries the store position, not the row: entry 2 is in row 0 here but at position
    // 1.
    EXPECT_EQ(picked.back(), 1);
    // The second click on the heading reverses the sort and the third returns to store order. The
    // sort outlives the view, so leaving it on would change the row order in later tests.
    view->OnHeaderClicked(CGrammarListModel::kIncorrect);
    view->OnHeaderClicked(CGrammarListModel::kIncorrect);
}

TEST_F(ViewTest, FilterHidesTheOtherLevelAndKeepsStoreOrder)
{
    struct Case
    {
        int nFilter;
        QStringList numbers;
    };
    const Case cases[] = {
        {0, {"1", "2", "3", "4", "5"}},
        {1, {"1", "3", "4"}},
        {2, {"2", "4", "5"}},
    };
    for (const Case& c : cases) {
        // Refilling is needed after each change of filter; entry 4 has level 3 and appears in
        // every case.
        UsePanel(c.nFilter);
        view->FillGrammarList();
        EXPECT_EQ(Column(0), c.numbers) << "filter " << c.nFilter;
    }
    // Row texts: word, example, level and wrong answers of the entry.
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QStringLiteral("ものの"));
    // Filter 2 is still in force from the last case, so row 0 is entry 2 and not entry 1.
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), QStringLiteral("例文 ものの"));
    EXPECT_EQ(view->model()->index(0, 3).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(view->model()->index(0, 4).data().toString(), QStringLiteral("12"));
}

TEST_F(ViewTest, WithoutPanelOrEntriesTheListIsFilledSafely)
{
    view->FillGrammarList();
    EXPECT_EQ(view->model()->rowCount(), 5) << "the trailer record is never listed";

    // An empty store lacks even the trailer, so the row count must come out as 0 and not as the
    // size less one.
    doc.Store().clear();
    view->FillGrammarList();
    EXPECT_EQ(view->model()->rowCount(), 0);
}

TEST_F(ViewTest, SelectingARowShowsItInPanelAndStatusBar)
{
    UsePanel(0);
    view->FillGrammarList();
    view->selectRow(1);

    EXPECT_EQ(frame.PaneText(0), QStringLiteral("[Num:2] ものの  (2級文法)"));
    EXPECT_EQ(frame.PaneText(1), QStringLiteral("例文 ものの"));
    EXPECT_TRUE(PanelText().contains(QStringLiteral("[Num:2] ものの  (2級文法)")))
        << PanelText().toStdString();

    // The keyboard moves the selection, and both follow.
    view->setFocus();
    // The event is sent straight to the list and handled before sendEvent returns, so the result
    // can be checked at once, without an active window.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &down);
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(frame.PaneText(0), QStringLiteral("[Num:3] わけだ  (1級文法)"));
    EXPECT_TRUE(PanelText().contains(QStringLiteral("[Num:3] わけだ"))) << PanelText().toStdString();
}

TEST_F(ViewTest, NumberThatNamesNoEntryShowsNothingInThePanel)
{
    // The panel finds the entry by the row's number: 0 and a number past the
    // last entry name none. The status bar still shows the row's own texts.
    doc.Store() = {Entry(1, u"につけ", 1), Entry(0, u"ゼロ", 1), Entry(99, u"遠く", 2), Entry(-5, u"負", 1)};
    doc.Store().push_back(doc.Store().back());
    UsePanel(0);
    view->FillGrammarList();
    view->selectRow(0);
    // The panel's text for entry 1 is the reference for the rows that follow.
    const QString strShown = PanelText();
    ASSERT_TRUE(strShown.contains(QStringLiteral("[Num:1]")));

    // Numbers 0, 99 and -5 lie outside 1 to 4, so the panel keeps entry 1's text instead of going
    // blank or showing a neighbour.
    for (int nRow : {1, 2, 3}) {
        view->selectRow(nRow);
        EXPECT_EQ(PanelText(), strShown) << "row " << nRow;
    }
    // Row 3 was selected last. The status bar takes its text from the row itself, so it shows -5
    // although the panel found nothing.
    EXPECT_EQ(frame.PaneText(0), QStringLiteral("[Num:-5] 負  (1級文法)"));
}

TEST_F(ViewTest, RowOfAnEntryIsFoundUnderTheFilter)
{
    // Level 1 is hidden, so rows 0, 1 and 2 stand for positions 1, 3 and 4.
    UsePanel(2);
    view->FillGrammarList();
    view->selectRow(0);

    // Position 4 (level 2) is the third row when level 1 is hidden.
    ASSERT_TRUE(view->SelectEntry(4));
    EXPECT_EQ(SelectedRows(), QList<int>{2});
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(frame.PaneText(0), QStringLiteral("[Num:5] ばかりに  (2級文法)"));

    // Hidden entries, the trailer and positions past the store have no row.
    for (std::size_t nPos : {std::size_t{0}, std::size_t{5}, std::size_t{99}})
        EXPECT_FALSE(view->SelectEntry(nPos)) << nPos;
    // A failed SelectEntry leaves the earlier selection alone: position 0 is filtered out, 5 is
    // the trailer and 99 is past the end.
    EXPECT_EQ(SelectedRows(), QList<int>{2});
}

TEST_F(ViewTest, SelectedEntryIsScrolledFullyIntoView)
{
    GrammarStore& store = doc.Store();
    store.clear();
    for (int i = 1; i <= 2000; ++i)
        store.push_back(Entry(i, u"語" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)), 1 + i % 2));
    store.push_back(store.back());
    view->FillGrammarList();
    // The window must be shown for the viewport to have its real size; the rectangle checked below
    // is relative to that viewport.
    frame.show();

    ASSERT_TRUE(view->SelectEntry(1500));
    // No panel is open to filter by level, so position 1500 is also row 1500. The rectangle has to
    // lie wholly inside the viewport; a row cut off at the edge would fail.
    const QRect row = view->visualRect(view->model()->index(1500, 0));
    EXPECT_TRUE(view->viewport()->rect().contains(row)) << row.y();
    EXPECT_EQ(SelectedRows(), QList<int>{1500});
    frame.hide();
}

TEST_F(ViewTest, RefillClearsTheSelection)
{
    view->FillGrammarList();
    view->selectRow(3);
    // A row number can name another entry after a refill, for example under a new filter, so the
    // selection is not carried over by row.
    view->FillGrammarList();
    EXPECT_TRUE(SelectedRows().isEmpty());
}

TEST_F(ViewTest, TakingFocusSelectsNothing)
{
    view->FillGrammarList();
    frame.show();
    view->setFocus(Qt::TabFocusReason);
    // An inactive window may not pass the focus event on, so it is also sent by hand. The pane
    // must still hold its opening text.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(view, &focusIn);
    EXPECT_EQ(frame.PaneText(0), QStringLiteral("Selectting a grammar number         ."));
    frame.hide();
}

// Qt makes the first row current, unselected, when the list takes the focus
// other than by a click; picking that very row must still show it.
TEST_F(ViewTest, TheRowThatTheFocusMadeCurrentShowsWhenPicked)
{
    UsePanel(0);
    view->FillGrammarList();
    const QString strInitial = frame.PaneText(0);
    // Item views take their mouse events on the viewport, and visualRect gives viewport
    // coordinates, so the two fit without conversion.
    const auto click = [&](int nRow) {
        const QRect rect = view->visualRect(view->model()->index(nRow, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    struct Case
    {
        const char* name;
        std::function<void()> focus;
        std::function<void()> pick;
        const char* shown; // pane 0 afterwards
    };
    // Each case pairs a way for the list to get the focus with a way to pick a row. Down ends on
    // entry 2 because the focus has already made row 0 current; Ctrl+A selects many rows but shows
    // just the current one.
    const Case cases[] = {
        {"activation, click on the first row", [&] { frame.activateWindow(); }, [&] { click(0); },
         "[Num:1] につけ  (1級文法)"},
        {"grammar box button, click on the first row", [&] { panel->OnBnClickedGrammarBox(); },
         [&] { click(0); }, "[Num:1] につけ  (1級文法)"},
        {"activation, click on the third row", [&] { frame.activateWindow(); }, [&] { click(2); },
         "[Num:3] わけだ  (1級文法)"},
        {"activation, Space", [&] { frame.activateWindow(); }, [&] { QTest::keyClick(view, Qt::Key_Space); },
         "[Num:1] につけ  (1級文法)"},
        {"activation, Ctrl+A shows the current row", [&] { frame.activateWindow(); },
         [&] { QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier); }, "[Num:1] につけ  (1級文法)"},
        {"activation, Down", [&] { frame.activateWindow(); }, [&] { QTest::keyClick(view, Qt::Key_Down); },
         "[Num:2] ものの  (2級文法)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start: no current row, nothing shown, the panel active.
        view->selectionModel()->clear();
        // Clearing the selection model drops the current row too; the pane and the panel's heading
        // are reset by hand, so that a text left from the previous case cannot pass for a new one.
        frame.SetPaneText(0, strInitial);
        panel->HeadingLabel()->clear();
        panel->SetGrammarBoxHiddenForTests(true);
        frame.showNormal();
        // Window activation arrives some time after the request, so this waits for it and gives
        // false if it does not come in time.
        const auto activeWindowIs = [](QWidget* pWindow) {
            return QTest::qWaitFor([pWindow] { return QApplication::activeWindow() == pWindow; });
        };
        panel->activateWindow();
        ASSERT_TRUE(activeWindowIs(panel));
        c.focus();
        ASSERT_TRUE(activeWindowIs(&frame));
        ASSERT_EQ(QApplication::focusWidget(), view);
        // This is the state the test is about: row 0 is current but nothing is shown. A click on
        // row 0 then changes no current row, so a list that reacted only to such a change would
        // stay silent.
        ASSERT_EQ(view->currentIndex().row(), 0);
        EXPECT_EQ(frame.PaneText(0).toStdString(), strInitial.toStdString())
            << "taking the focus shows nothing";

        c.pick();
        EXPECT_EQ(frame.PaneText(0).toStdString(), c.shown);
        EXPECT_EQ(panel->HeadingLabel()->text().toStdString(), c.shown);
    }
    frame.hide();
}

// Runs each test with an empty temporary folder as the working folder, so the bare name
// JLPTGrammar.dat is looked up and written there.
class GrammarFileTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        oldDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }

    void TearDown() override
    {
        // The working folder is left before the temporary one is deleted with the fixture; Windows
        // does not delete a folder that is some process's current one.
        QDir::setCurrent(oldDir);
        ViewTest::TearDown();
    }

    QTemporaryDir dir;
    QString oldDir;
};

TEST_F(GrammarFileTest, MissingFileGivesOneMessageAndKeepsStoreAndList)
{
    view->FillGrammarList();
    doc.LoadGrammarFile();
    EXPECT_EQ(boxes.texts,
              QStringList{QDir::toNativeSeparators(dir.filePath(QStringLiteral("JLPTGrammar.dat")))
                          + QStringLiteral(" was not found.")});
    // The comparison covers all six records, so the trailer has to survive the failed load as
    // well.
    EXPECT_EQ(doc.Store(), Fixture());
    EXPECT_EQ(view->model()->rowCount(), 5);
}

TEST_F(GrammarFileTest, SaveThenLoadGivesTheSameStoreAndRefills)
{
    // 13 differs from the fixture's 12, so the value checked after loading can only have come
    // through the saved file.
    doc.Store()[1].nIncorrect = 13;
    doc.SaveGrammarFile();
    const GrammarStore saved = doc.Store();

    doc.Store().clear();
    // Empties the list as well as the store. The five rows found after the load then show that
    // loading refilled the list, since the test does not do so itself.
    view->FillGrammarList();
    doc.LoadGrammarFile();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(doc.Store().size(), saved.size());
    EXPECT_EQ(doc.Store()[1].nIncorrect, 13);
    EXPECT_EQ(view->model()->rowCount(), 5);
    // The trailer at position 5 holds the same word; the answer must be the listed entry at
    // position 4.
    EXPECT_EQ(view->FindGrammarWord(u"ばかりに"), 4u);
}

TEST_F(GrammarFileTest, ShorterReloadWithoutRefillNeverReadsPastTheStore)
{
    view->FillGrammarList();
    {
        // The inner block closes the stream, so the bytes are in the file before it is loaded.
        std::ofstream out("JLPTGrammar.dat", std::ios::binary);
        out << SerializeGrammar({Entry(1, u"一つ", 1), Entry(1, u"一つ", 1)});
    }
    // The free function fills the store without going through the document, so the list is not
    // told. It still has five rows while the store is down to two records, one entry and its
    // trailer.
    ASSERT_EQ(::LoadGrammarFile("JLPTGrammar.dat", doc.Store()), FileError::None);
    // The rows still name positions 0..4 until the next refill.
    for (int nRow = 0; nRow < view->model()->rowCount(); ++nRow)
        (void)view->model()->index(nRow, 1).data();
    view->selectRow(4);
    // Row 4 still names position 4, past the two records left, so the lookup must give null and
    // not a record.
    EXPECT_EQ(view->Model()->RecordOfRow(4), nullptr);
}

TEST_F(ViewTest, ShowMenuCreatesThePanelOnceAndShowsIt)
{
    frame.show();
    windows->OnShowMenu();
    CMenuDlg* pFirst = windows->Panel();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetLinks().pList, view);
    EXPECT_EQ(pFirst->parentWidget(), &frame);
    EXPECT_TRUE(pFirst->isVisible());

    // Hiding the panel and moving the focus away sets up the second call, which has to bring back
    // the same object and not build another.
    pFirst->hide();
    view->setFocus();
    windows->OnShowMenu();
    EXPECT_EQ(windows->Panel(), pFirst);
    EXPECT_TRUE(pFirst->isVisible());
    // The keyboard focus is in the panel again.
    QCoreApplication::processEvents();
    const QWidget* pFocus = QApplication::focusWidget();
    // The focus may rest on the panel itself or on one of its controls; either counts.
    EXPECT_TRUE(pFocus && (pFocus == pFirst || pFirst->isAncestorOf(pFocus)))
        << (pFocus ? pFocus->metaObject()->className() : "no focus");
    frame.hide();
}

} // namespace

// A click on a heading sorts the list: "Incorrent Count" highest first, the
// other columns ascending; the next click reverses, the third returns to
// store order. The picked entry stays picked, and the sort outlasts the run.
TEST_F(ViewTest, HeadingClicksSortReverseAndRestoreStoreOrder)
{
    // Six values, because the trailer needs one too; it gets the same 7 as the entry it repeats.
    // Entries 1 and 4 tie at 3 to show how equal counts are ordered.
    for (int i = 0; i < 6; ++i)
        doc.Store()[static_cast<std::size_t>(i)].nIncorrect = std::vector<int>{3, 12, 0, 3, 7, 7}[i];
    frame.show();
    view->FillGrammarList();
    QHeaderView* pHeader = view->horizontalHeader();
    const auto clickHeading = [&](int nColumn) {
        // The section's position in the viewport is used so that the click lands on the heading
        // even if the header is scrolled or its columns were widened.
        const QPoint at(pHeader->sectionViewportPosition(nColumn) + 5, pHeader->height() / 2);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, at);
    };
    const QStringList storeOrder{"1", "2", "3", "4", "5"};
    ASSERT_EQ(Column(CGrammarListModel::kNumber), storeOrder);

    view->SelectEntry(3); // とする, 3 misses
    clickHeading(CGrammarListModel::kIncorrect);
    // The counts read 12, 7, 3, 3, 0. Entries 1 and 4 tie and stay in store order.
    EXPECT_EQ(Column(CGrammarListModel::kNumber), (QStringList{"2", "5", "1", "4", "3"}));
    EXPECT_TRUE(pHeader->isSortIndicatorShown());
    EXPECT_EQ(pHeader->sortIndicatorSection(), CGrammarListModel::kIncorrect);
    EXPECT_EQ(pHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    // The picked entry is followed by its store position. Entry 4 is at position 3 and, in the
    // order 2, 5, 1, 4, 3, also in row 3.
    EXPECT_EQ(view->Model()->PositionOfRow(view->currentIndex().row()), 3);
    EXPECT_EQ(view->Model()->RowOfPosition(3), 3);

    clickHeading(CGrammarListModel::kIncorrect);
    // Not the mirror image of the order before: the tied entries 1 and 4 keep store order in this
    // direction too.
    EXPECT_EQ(Column(CGrammarListModel::kNumber), (QStringList{"3", "1", "4", "5", "2"}));
    EXPECT_EQ(pHeader->sortIndicatorOrder(), Qt::AscendingOrder);

    // The sort is kept: a new list starts with it.
    CZettelkramView second(&doc);
    // The second view has a model of its own. Its first row is entry 3, with no wrong answers,
    // where store order would give entry 1.
    second.FillGrammarList();
    EXPECT_EQ(second.Model()->index(0, 0).data().toString(), QStringLiteral("3"));

    clickHeading(CGrammarListModel::kIncorrect);
    EXPECT_EQ(Column(CGrammarListModel::kNumber), storeOrder);
    EXPECT_FALSE(pHeader->isSortIndicatorShown());

    // Another heading starts its own cycle, with ascending order first. The words begin with と, に,
    // ば, も and わ, which is also the order of their character codes.
    clickHeading(CGrammarListModel::kGrammar);
    EXPECT_EQ(Column(CGrammarListModel::kGrammar),
              (QStringList{"とする", "につけ", "ばかりに", "ものの", "わけだ"}));
    // Two more clicks finish the cycle, so the kept sort is back to store order when the test
    // ends.
    clickHeading(CGrammarListModel::kGrammar);
    clickHeading(CGrammarListModel::kGrammar);
    EXPECT_EQ(Column(CGrammarListModel::kNumber), storeOrder);
}
