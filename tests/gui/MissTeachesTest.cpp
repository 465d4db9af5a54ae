#include "WiredWindows.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "document/CZettelkramDoc.h"
#include "grammar/CompanionFile.h"
#include "game/CGameDlg.h"
#include "pattern/CPatternDlg.h"
#include "quiz/CGameRules.h"
#include "review/ReviewLog.h"
#include "storage/GrammarLoad.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Eight patterns with their meanings and translations, no groups, a grammar
// file and its log in a folder of the test's, the main window and the wiring.
class MissTeachesTest : public WiredWindowsTest
{
protected:
    void SetUp() override
    {
        Meanings meanings;
        Translations translations;
        for (int n = 0; n < 8; ++n) {
            const std::u16string word = u"語" + std::u16string(1, static_cast<char16_t>(u'a' + n));
            const std::u16string sentence = u"例文" + word + u"です。";
            doc.Store().push_back({n + 1, word, sentence, 1, 0});
            meanings.Set(word, u"meaning of " + word);
            translations.Set(word, sentence, u"translation of " + word);
        }
        doc.Store().push_back(doc.Store().back());
        doc.SetCompanions({}, std::move(meanings));
        doc.SetTranslations(std::move(translations));
        doc.SetGrammarFile(dir.filePath(QStringLiteral("JLPTGrammar.dat")));
        Wire();
        windows->OnOpenGame();
        QApplication::setActiveWindow(windows->Game());
        // The buttons' hit box, whatever pictures the test's data folder holds.
        Rules().SetButtonSize({96, 32});
    }
    CGameRules& Rules() { return windows->Game()->RulesForTests(); }

    // Picks the answer one place right of the right one, and lets its
    // animation end: the "Corrent grammar" box comes up.
    std::u16string MissOne()
    {
        const GameState state = Rules().State();
        EXPECT_TRUE(state.m_bPlaying);
        const std::size_t nWrong = (state.m_nAnswerPos + 1) % state.m_nChoice.size();
        const std::u16string chosen = doc.Store()[state.m_nChoice[nWrong]].strGrammar;
        EXPECT_TRUE(Rules().OnKey(static_cast<char16_t>(u'1' + nWrong)));
        Rules().EndOfAnswerStep();
        return chosen;
    }
};

// The box keeps its own text and adds what the pattern, the sentence and the
// learner's pick mean.
TEST_F(MissTeachesTest, AMissSaysWhatThePatternTheSentenceAndTheChoiceMean)
{
    Rules().StartGame();
    boxes.texts.clear();
    const std::u16string asked = Rules().CurrentEntry()->strGrammar;
    const std::u16string chosen = MissOne();
    ASSERT_EQ(boxes.texts.size(), 1);
    const QString text = boxes.texts[0];
    const QString own = QString::fromStdU16String(u"Gramar number : ");
    EXPECT_TRUE(text.startsWith(own)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdU16String(asked + u": meaning of " + asked)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdU16String(u"translation of " + asked))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdU16String(u"You chose " + chosen + u": meaning of " + chosen)))
        << text.toStdString();
}

// My Answer Fitted Too takes that one miss back: the count, the log and the
// groups follow, the pair is reported, and nothing of the game changes.
TEST_F(MissTeachesTest, TheLastMissIsTakenBackOnceWithTheCountTheLogAndTheGroups)
{
    QAction* pTakeBack = frame.Action(CMainFrame::ID_STUDY_TAKE_BACK);
    ASSERT_NE(pTakeBack, nullptr);
    EXPECT_FALSE(pTakeBack->isEnabled());
    EXPECT_EQ(pTakeBack->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    Rules().StartGame();
    const std::size_t nAsked = Rules().State().m_vecQuestion[Rules().State().m_nCur];
    const std::u16string asked = doc.Store()[nAsked].strGrammar;
    const std::u16string chosen = MissOne();
    ASSERT_EQ(doc.Store()[nAsked].nIncorrect, 1);
    ASSERT_TRUE(pTakeBack->isEnabled());
    EXPECT_EQ(pTakeBack->text(), QString::fromStdU16String(u"My Answer Fitted &Too (" + chosen + u")"));
    const GameState before = Rules().State();

    pTakeBack->trigger();
    EXPECT_EQ(doc.Store()[nAsked].nIncorrect, 0);
    EXPECT_FALSE(pTakeBack->isEnabled()) << "once only";
    EXPECT_EQ(Rules().State().m_nLife, before.m_nLife);
    EXPECT_EQ(Rules().State().m_nScore, before.m_nScore);
    EXPECT_EQ(Rules().State().m_strWrongList, before.m_strWrongList);
    // Saved at once.
    GrammarStore saved;
    ASSERT_EQ(LoadGrammarFile(std::filesystem::path(doc.GrammarFile().toStdU16String()), saved),
              FileError::None);
    EXPECT_EQ(saved[nAsked].nIncorrect, 0);
    // The log reads the miss as right.
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[lines.size() - 2].split('\t').size(), 6) << lines[lines.size() - 2].toStdString();
    EXPECT_EQ(doc.Study().GetSchedule().Misses(nAsked), 0);
    // Grouped now and in the learner's own groups; the pair is reported.
    EXPECT_TRUE(doc.Confusable().AreConfusable(asked, chosen));
    QFile groups(dir.filePath(QStringLiteral("confusable.tsv")));
    ASSERT_TRUE(groups.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(groups.readAll()).contains(QString::fromStdU16String(asked + u"\t" + chosen)));
    QFile report(dir.filePath(QString::fromLatin1(CZettelkramDoc::kFittedAnswers)));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(QString::fromStdU16String(chosen)));

    // A reload takes away what may be taken back.
    Rules().EndGame(false);
    Rules().StartGame();
    MissOne();
    ASSERT_TRUE(pTakeBack->isEnabled());
    doc.LoadGrammarFile();
    EXPECT_FALSE(pTakeBack->isEnabled());
}

// Study > Pattern Window from the game window shows the question just
// answered.
TEST_F(MissTeachesTest, PatternWindowFromTheGameShowsTheQuestionJustAnswered)
{
    Rules().StartGame();
    const std::size_t nAsked = Rules().State().m_vecQuestion[Rules().State().m_nCur];
    MissOne();
    ASSERT_EQ(windows->Game()->LastAnswered(), static_cast<int>(nAsked));
    windows->Game()->activateWindow();
    QApplication::setActiveWindow(windows->Game());
    frame.Action(CMainFrame::ID_STUDY_PATTERN)->trigger();
    ASSERT_NE(windows->Pattern(), nullptr);
    EXPECT_EQ(windows->Pattern()->Card().strWord, doc.Store()[nAsked].strGrammar);
}

} // namespace

namespace {

// A review asks each pattern with the sentence it showed least recently: one
// never asked first, in their order, then the one asked longest ago; the
// log's sentence field tells which.
TEST_F(MissTeachesTest, AReviewAsksTheSentenceShownLeastRecently)
{
    const GrammarRecord& entry = doc.Store()[2];
    const std::vector<std::u16string> others{u"他の例文" + entry.strGrammar + u"一。",
                                             u"他の例文" + entry.strGrammar + u"二。"};
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    const QByteArray word = QString::fromStdU16String(entry.strGrammar).toUtf8();
    log.write("time\tword\tgrade\tms\n2026-01-01T01:00:00Z\t" + word + "\t3\t\n2026-01-03T01:00:00Z\t" + word
              + "\t1\t\t" + QByteArray::fromStdString(ReviewSentenceKey(others[0])) + "\n");
    log.close();
    EXPECT_EQ(doc.Study().SentenceForReview(entry, others), others[1]) << "never asked";
    doc.Study().LogAnswer(entry, true, std::nullopt, others[1]);
    EXPECT_EQ(doc.Study().SentenceForReview(entry, others), entry.strExample) << "asked longest ago";
    EXPECT_EQ(doc.Study().SentenceForReview(entry, {}), entry.strExample);

    // The review's question, its box and its end message show that sentence.
    doc.Study().LogAnswer(entry, true, std::nullopt, entry.strExample);
    Rules().StartReview({2}, {others[0]});
    EXPECT_EQ(Rules().SentenceAsked(), others[0]);
    boxes.texts.clear();
    MissOne();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdU16String(others[0])))
        << boxes.texts[0].toStdString();
}

} // namespace

namespace {

// A learner's confusable.tsv at its size limit is not written past it: the
// count and the log still follow, and a box names the file and the cause.
TEST_F(MissTeachesTest, AGroupsFileAtItsSizeLimitIsNamedAndTheCountStillFollows)
{
    QFile groups(dir.filePath(QStringLiteral("confusable.tsv")));
    ASSERT_TRUE(groups.open(QIODevice::WriteOnly));
    ASSERT_TRUE(groups.resize(static_cast<qint64>(kCompanionFileLimit)));
    groups.close();
    Rules().StartGame();
    const std::size_t nAsked = Rules().State().m_vecQuestion[Rules().State().m_nCur];
    MissOne();
    boxes.texts.clear();
    frame.Action(CMainFrame::ID_STUDY_TAKE_BACK)->trigger();
    EXPECT_EQ(doc.Store()[nAsked].nIncorrect, 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("confusable.tsv could not be written")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("size limit"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(QFileInfo(groups).size(), static_cast<qint64>(kCompanionFileLimit));
}

} // namespace
