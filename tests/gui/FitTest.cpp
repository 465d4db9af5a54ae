#include "WiredWindows.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "document/CZettelkramDoc.h"
#include "document/Settings.h"
#include "settings/CSettingsDlg.h"
#include "storage/GrammarLoad.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The shipped grammar file with a made-up learner's log of 5,000 answers
// beside it (the fit's fixture), the main window and the wiring.
class FitTest : public WiredWindowsTest
{
protected:
    void SetUp() override
    {
        Settings::Remove(Settings::kParameters);
        ASSERT_EQ(LoadGrammarFile(std::filesystem::path(ZK_DATA_DIR) / "JLPTGrammar.dat", doc.Store()),
                  FileError::None);
        doc.SetGrammarFile(dir.filePath(QStringLiteral("JLPTGrammar.dat")));
        Wire();
    }
    void TearDown() override
    {
        windows.reset();
        Settings::Remove(Settings::kParameters);
    }

    void UseLog(const QString& strFixture)
    {
        QFile::remove(doc.Study().LogFile());
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZK_FIXTURES_DIR "/fit/") + strFixture, doc.Study().LogFile()));
        doc.Study().Forget();
    }

    QAction* FitCommand()
    {
        emit frame.Menu(4)->aboutToShow();
        return frame.Action(CMainFrame::ID_STUDY_FIT);
    }
};

// With enough answers the fit runs from the menu in a thread of its own,
// says what it gains, and keeps the fitted parameters on Yes; Preferences
// goes back to the defaults.
TEST_F(FitTest, AFitFromTheMenuIsKeptOnYesAndUndoneInPreferences)
{
    UseLog(QStringLiteral("tokyo-5k-guessing.reviews.tsv"));
    QAction* pFit = FitCommand();
    ASSERT_TRUE(pFit->isEnabled());
    boxes.bYes = true;
    pFit->trigger();
    ASSERT_NE(windows->Fit(), nullptr);
    QSignalSpy finished(windows->Fit(), &CScheduleFit::Finished);
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("its log loss falls from")))
        << boxes.texts[0].toStdString();
    EXPECT_FALSE(Settings::Get(Settings::kParameters).isEmpty());
    EXPECT_NE(doc.Study().Parameters(), kFsrs6Defaults);
    EXPECT_NE(doc.Study().GetSchedule().Scheduler().Parameters(), kFsrs6Defaults);

    frame.Action(CMainFrame::ID_EDIT_PREFERENCES)->trigger();
    ASSERT_NE(windows->Preferences(), nullptr);
    EXPECT_TRUE(
        windows->Preferences()->ParametersLabel()->text().startsWith(QStringLiteral("parameters fitted")));
    windows->Preferences()->DefaultParametersButton()->click();
    EXPECT_TRUE(Settings::Get(Settings::kParameters).isEmpty());
    EXPECT_EQ(doc.Study().GetSchedule().Scheduler().Parameters(), kFsrs6Defaults);
    EXPECT_FALSE(windows->Preferences()->DefaultParametersButton()->isEnabled());
}

// A log too short for a fit leaves the item disabled; asked anyway, the fit
// says how many answers it needs and changes nothing. Fitted parameters in
// the settings that are out of range give the defaults, told once.
TEST_F(FitTest, TooFewAnswersOrBadParametersChangeNothing)
{
    QFile log(doc.Study().LogFile());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(
        "time\tword\tgrade\tms\n2026-01-05T01:00:00Z\tが早いか\t3\t\n2026-01-07T01:00:00Z\tが早いか\t1\t\n");
    log.close();
    EXPECT_FALSE(FitCommand()->isEnabled());
    windows->OnFitSchedule();
    QSignalSpy finished(windows->Fit(), &CScheduleFit::Finished);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("A fit needs at least 400 answers")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(Settings::Get(Settings::kParameters).isEmpty());

    boxes.texts.clear();
    Settings::Write(Settings::kParameters, QStringLiteral("1 2 3"));
    doc.Study().Forget();
    EXPECT_EQ(doc.Study().GetSchedule().Scheduler().Parameters(), kFsrs6Defaults);
    doc.Study().Forget();
    doc.Study().GetSchedule();
    EXPECT_EQ(boxes.texts.size(), 1) << "told once a run";
}

} // namespace
