#include "RecordingBoxes.h"
#include "app/DocumentBoxes.h"
#include "app/WindowWiring.h"
#include "document/CZettelkramDoc.h"
#include "game/CGameDlg.h"
#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"
#include "panel/CMenuDlg.h"
#include "view/CGrammarListModel.h"
#include "view/CZettelkramView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

GrammarStore TwoLevels()
{
    GrammarStore store{{1, u"ものの", u"買ったものの", 2, 0},
                       {2, u"極まりない", u"失礼極まりない", 1, 0},
                       {3, u"ばかりに", u"言ったばかりに", 2, 0}};
    store.push_back(store.back());
    return store;
}

// A document over a grammar file in a folder of the test's, with every box
// recorded; nothing shows the document's boxes unless a test says so.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageBoxes(&boxes);
        ASSERT_TRUE(SaveGrammarFile(std::filesystem::path(File().toStdU16String()), TwoLevels()));
        doc.SetGrammarFile(File());
        QObject::connect(&doc, &CZettelkramDoc::LoadFailed, &doc,
                         [this](const QString& strText) { heard << "LoadFailed:" + strText; });
        QObject::connect(&doc, &CZettelkramDoc::Saved, &doc, [this] { heard << QStringLiteral("Saved"); });
        QObject::connect(&doc, &CZettelkramDoc::SaveFailed, &doc,
                         [this](const QString& strCause, const QString& strText) {
                             heard << "SaveFailed:" + strCause + "|" + strText;
                         });
        QObject::connect(&doc.Study(), &CStudyRecord::AnswersChanged, &doc,
                         [this] { heard << QStringLiteral("AnswersChanged"); });
        QObject::connect(&doc, &CZettelkramDoc::CountsChanged, &doc,
                         [this] { heard << QStringLiteral("CountsChanged"); });
    }
    void TearDown() override
    {
        QFile::setPermissions(File(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SetMessageBoxes(nullptr);
    }

    QString File() const { return dir.filePath(QStringLiteral("JLPTGrammar.dat")); }
    void MakeReadOnly() { QFile::setPermissions(File(), QFileDevice::ReadOwner); }

    QTemporaryDir dir;
    RecordingBoxes boxes;
    CZettelkramDoc doc;
    QStringList heard;
};

// The document opens no box: its failures come as signals with their texts,
// the first failed save of a file with its message, later ones with the cause
// alone; the application's boxes show them once connected.
TEST_F(DocumentTest, FailuresAreSignalsThatTheApplicationShowsInBoxes)
{
    const QString strMissing = QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone.dat")));
    const QString strNotFound =
        QString::fromStdU16String(FileErrorText(FileError::NotFound, strMissing.toStdU16String()));
    ASSERT_TRUE(doc.LoadGrammarFile());
    MakeReadOnly();
    EXPECT_FALSE(doc.SaveGrammarFile());
    EXPECT_FALSE(doc.SaveGrammarFile());
    doc.SetGrammarFile(dir.filePath(QStringLiteral("gone.dat")));
    EXPECT_FALSE(doc.LoadGrammarFile());
    const QString strFailed =
        QStringLiteral("Your counts could not be saved to %1: the file is read-only. They "
                       "are kept until the next save, which tries again.")
            .arg(QDir::toNativeSeparators(File()));
    EXPECT_EQ(
        heard,
        (QStringList{"SaveFailed:the file is read-only|" + strFailed,
                     QStringLiteral("SaveFailed:the file is read-only|"), "LoadFailed:" + strNotFound}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();

    DocumentBoxes::Show(doc);
    EXPECT_FALSE(doc.LoadGrammarFile());
    EXPECT_EQ(boxes.texts, QStringList{strNotFound});
}

// At a game's end the counts are saved, the answers put on the disk and then
// the list refilled: the refill comes also when the save failed.
TEST_F(DocumentTest, AGamesEndSavesThenRefillsAlsoWhenTheSaveFails)
{
    ASSERT_TRUE(doc.LoadGrammarFile());
    const struct
    {
        bool bReadOnly;
        QString strSave;
    } cases[] = {
        {false, QStringLiteral("Saved")},
        {true, QStringLiteral("SaveFailed:the file is read-only|")},
    };
    QTemporaryDir pictures;
    CGameDlg::Links links;
    links.pDoc = &doc;
    links.strPictureFolder = pictures.path();
    CGameDlg game(links);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strSave.toStdString());
        if (c.bReadOnly)
            MakeReadOnly();
        heard.clear();
        ASSERT_TRUE(game.StartReview({0}));
        game.RulesForTests().TimeOut();
        ASSERT_FALSE(game.IsPlaying());
        ASSERT_FALSE(heard.isEmpty());
        // The first failure's message is the document's to word; its cause is
        // what matters here.
        if (c.bReadOnly)
            heard[0] = heard[0].section(QLatin1Char('|'), 0, 0) + QLatin1Char('|');
        EXPECT_EQ(
            heard,
            (QStringList{c.strSave, QStringLiteral("AnswersChanged"), QStringLiteral("CountsChanged")}));
    }
    GrammarStore saved;
    ASSERT_EQ(LoadGrammarFile(std::filesystem::path(File().toStdU16String()), saved), FileError::None);
    EXPECT_EQ(saved[0].nIncorrect, 1) << "the first game's miss was saved";
    EXPECT_EQ(doc.Store()[0].nIncorrect, 2) << "the second game's stays in memory";
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 3) << "the header and both answers, logged without the wiring";
}

// The panel's level choice is the document's filter, which the list follows;
// before the panel says one, both levels are listed.
TEST_F(DocumentTest, ThePanelsLevelChoiceIsTheFilterEveryWindowFollows)
{
    CZettelkramView view(&doc);
    WindowWiring windows(doc, view);
    EXPECT_EQ(doc.GetLevelFilter(), kLevelBoth);
    windows.OnInitialUpdate();
    EXPECT_EQ(view.Model()->rowCount(), 3);
    const auto click = [&](int nId) {
        qobject_cast<QAbstractButton*>(windows.Panel()->GetDlgItem(nId))->click();
    };
    click(IDC_LEVEL2);
    EXPECT_EQ(doc.GetLevelFilter(), kLevelTwo);
    EXPECT_EQ(doc.LevelChecked(), kLevelTwo);
    EXPECT_EQ(view.Model()->rowCount(), 2);
    click(IDC_LEVEL_BOTH);
    EXPECT_EQ(doc.GetLevelFilter(), kLevelBoth);
    EXPECT_EQ(view.Model()->rowCount(), 3);
}

} // namespace
