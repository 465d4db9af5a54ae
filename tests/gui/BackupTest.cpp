#include "WiredWindows.h"
#include "app/CMainFrame.h"
#include "app/DocumentBoxes.h"
#include "app/WindowWiring.h"
#include "document/CDataPaths.h"
#include "document/CZettelkramDoc.h"
#include "document/FilePath.h"
#include "document/Settings.h"
#include "game/CGameDlg.h"
#include "restore/CRestoreDlg.h"
#include "settings/CSettingsDlg.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"
#include "view/CGrammarListModel.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

GrammarStore ThreeEntries(int nMisses)
{
    GrammarStore store{{1, u"ものの", u"買ったものの", 2, nMisses},
                       {2, u"極まりない", u"失礼極まりない", 1, 0},
                       {3, u"ばかりに", u"言ったばかりに", 2, 1}};
    store.push_back(store.back());
    return store;
}

// Noon of the local date `nDay` days after 2027-01-04: well inside the
// learner's day, whatever the zone.
std::chrono::sys_seconds Noon(int nDay)
{
    const QDateTime noon(QDate(2027, 1, 4).addDays(nDay), QTime(12, 0));
    return std::chrono::sys_seconds(std::chrono::seconds(noon.toSecsSinceEpoch()));
}

QByteArray Bytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The main window, the list and the wiring over a grammar file and its log
// in a folder of the test's, with a state folder of the test's and a clock
// the test sets; every box is recorded.
class BackupTest : public WiredWindowsTest
{
protected:
    void SetUp() override
    {
        m_strStateBefore = CDataPaths::StateFolder();
        CDataPaths::SetStateFolderForTests(state.path());
        CBackups::SetClockForTests([this] { return Noon(nDay); });
        ASSERT_TRUE(SaveGrammarFile(FilePath(File()), ThreeEntries(0)));
        QFile log(dir.filePath(QStringLiteral("JLPTGrammar.reviews.tsv")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("time\tword\tgrade\tms\n2027-01-01T08:00:00Z\tものの\t1\t900\n");
        log.close();
        doc.SetGrammarFile(File());
        ASSERT_TRUE(doc.LoadGrammarFile());
    }
    void TearDown() override
    {
        windows.reset();
        Settings::Remove(QString::fromLatin1(Settings::kBackups.pszSection),
                         QString::fromLatin1(Settings::kBackups.pszEntry));
        CBackups::SetClockForTests({});
        CDataPaths::SetStateFolderForTests(m_strStateBefore);
    }

    QString File() const { return dir.filePath(QStringLiteral("JLPTGrammar.dat")); }
    QString Log() const { return dir.filePath(QStringLiteral("JLPTGrammar.reviews.tsv")); }

    // The counts of a game, saved as its end saves them.
    bool SaveWithMisses(int nMisses)
    {
        doc.Store()[0].nIncorrect = nMisses;
        return doc.SaveGrammarFile();
    }

    QTemporaryDir state;
    int nDay = 0;

private:
    QString m_strStateBefore;
};

// The day's first save keeps the file as it was, with its log, in the
// state folder; later saves that day, in this run or the next, keep none.
// Over a run of days the keep rule leaves 7 days and 4 weeks.
TEST_F(BackupTest, TheFirstSaveOfEachDayBacksTheFileUpAsItWas)
{
    const QByteArray before = Bytes(File());
    ASSERT_TRUE(SaveWithMisses(5));
    const std::vector<CBackups::Entry> first = doc.Backups().List();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].strFile.startsWith(state.path() + QStringLiteral("/backups/JLPTGrammar.dat-")))
        << first[0].strFile.toStdString();
    EXPECT_EQ(Bytes(first[0].strFile), before);
    EXPECT_EQ(Bytes(first[0].strFile.chopped(4) + QStringLiteral(".reviews.tsv")), Bytes(Log()));
    EXPECT_EQ(first[0].nEntries, std::optional<std::size_t>(3));
    EXPECT_EQ(first[0].nMisses, 1);
    EXPECT_EQ(first[0].when.toSecsSinceEpoch(), Noon(0).time_since_epoch().count());

    ASSERT_TRUE(SaveWithMisses(6));
    {
        // Another run the same day finds today's backup.
        CZettelkramDoc next;
        next.SetGrammarFile(File());
        ASSERT_TRUE(next.LoadGrammarFile());
        ASSERT_TRUE(next.SaveGrammarFile());
    }
    EXPECT_EQ(doc.Backups().List().size(), 1u);

    nDay = 1;
    ASSERT_TRUE(SaveWithMisses(7));
    const std::vector<CBackups::Entry> second = doc.Backups().List();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].nMisses, 6 + 1); // newest first: yesterday's last save

    // Off: no backup.
    Settings::Write(Settings::kBackups, 0);
    nDay = 2;
    ASSERT_TRUE(SaveWithMisses(8));
    EXPECT_EQ(doc.Backups().List().size(), 2u);
    Settings::Write(Settings::kBackups, 1);

    for (nDay = 3; nDay < 60; ++nDay)
        ASSERT_TRUE(SaveWithMisses(nDay));
    // Days 53 to 59, then the newest of each of the four weeks before.
    const std::vector<CBackups::Entry> kept = doc.Backups().List();
    ASSERT_EQ(kept.size(), 11u);
    EXPECT_EQ(kept[0].when.date(), QDate(2027, 1, 4).addDays(59));
    EXPECT_EQ(kept[6].when.date(), QDate(2027, 1, 4).addDays(53));
    // Day 53 is a Friday: its week's newest before it, Thursday, stands for
    // that week, then the Sundays of the three weeks before.
    EXPECT_EQ(kept[7].when.date(), QDate(2027, 1, 4).addDays(52));
    EXPECT_EQ(kept[8].when.date(), QDate(2027, 1, 4).addDays(48));
    EXPECT_EQ(kept[9].when.date(), QDate(2027, 1, 4).addDays(41));
    EXPECT_EQ(kept[10].when.date(), QDate(2027, 1, 4).addDays(34));
}

// A backup that fails never stops the save, and is told once a run, in the
// application's box.
TEST_F(BackupTest, AFailedBackupNeverStopsTheSaveAndIsToldOnce)
{
    DocumentBoxes::Show(doc);
    QFile blocker(state.filePath(QStringLiteral("backups")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    int nSaved = 0;
    QObject::connect(&doc, &CZettelkramDoc::Saved, &doc, [&nSaved] { ++nSaved; });

    EXPECT_TRUE(SaveWithMisses(5));
    nDay = 1;
    EXPECT_TRUE(SaveWithMisses(6));
    EXPECT_EQ(nSaved, 2);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Zettelkram could not back up ")
                                          + QDir::toNativeSeparators(File())))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Your counts are saved as always")));
    GrammarStore saved;
    ASSERT_EQ(LoadGrammarFile(FilePath(File()), saved), FileError::None);
    EXPECT_EQ(saved[0].nIncorrect, 6);
}

// File > Restore a Backup lists the backups and, after a Yes, brings the
// chosen one back and lists it; the file as it was is backed up first, so
// that restoring that undoes the restore. The review log is never written.
TEST_F(BackupTest, ARestoreBringsTheFileBackAndCanBeUndone)
{
    Wire();
    ASSERT_TRUE(SaveWithMisses(4)); // backs up the file of 0 misses
    nDay = 1;
    const QByteArray log = Bytes(Log());
    int nLoaded = 0;
    QObject::connect(&doc, &CZettelkramDoc::GrammarLoaded, &doc, [&nLoaded] { ++nLoaded; });

    frame.Action(CMainFrame::ID_FILE_RESTORE_BACKUP)->trigger();
    CRestoreDlg* pRestore = windows->RestoreWindow();
    ASSERT_NE(pRestore, nullptr);
    EXPECT_TRUE(pRestore->isVisible());
    ASSERT_EQ(pRestore->List()->rowCount(), 1);
    EXPECT_EQ(pRestore->List()->item(0, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(pRestore->List()->item(0, 2)->text(), QStringLiteral("1"));
    EXPECT_FALSE(pRestore->List()->item(0, 0)->text().isEmpty());

    // No leaves everything as it was.
    pRestore->RestoreButton()->click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Restore ") + QDir::toNativeSeparators(File())));
    EXPECT_EQ(doc.Store()[0].nIncorrect, 4);
    EXPECT_EQ(nLoaded, 0);

    boxes.bYes = true;
    pRestore->RestoreButton()->click();
    EXPECT_EQ(nLoaded, 1);
    EXPECT_EQ(doc.Store()[0].nIncorrect, 0);
    EXPECT_EQ(view->Model()->RecordOfRow(0)->nIncorrect, 0);
    GrammarStore restored;
    ASSERT_EQ(LoadGrammarFile(FilePath(File()), restored), FileError::None);
    EXPECT_EQ(restored, ThreeEntries(0));
    EXPECT_EQ(Bytes(Log()), log);
    EXPECT_TRUE(boxes.texts.back().contains(QStringLiteral("restore that to undo this")));

    // The file of 4 misses is the newest backup now: restoring it undoes.
    ASSERT_EQ(pRestore->List()->rowCount(), 2);
    EXPECT_EQ(pRestore->List()->item(0, 2)->text(), QStringLiteral("5"));
    pRestore->List()->selectRow(0);
    pRestore->RestoreButton()->click();
    EXPECT_EQ(doc.Store()[0].nIncorrect, 4);
    ASSERT_EQ(LoadGrammarFile(FilePath(File()), restored), FileError::None);
    EXPECT_EQ(restored[0].nIncorrect, 4);
    EXPECT_EQ(Bytes(Log()), log);
    EXPECT_EQ(pRestore->List()->rowCount(), 3);

    // The backup before a restore is the day's: a game's save after it keeps
    // it, and the undo with it.
    const QString strUndo = doc.Backups().List().front().strFile;
    ASSERT_TRUE(SaveWithMisses(9));
    const std::vector<CBackups::Entry> after = doc.Backups().List();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after.front().strFile, strUndo);
}

// While a game is played its end writes the counts: a restore is refused,
// and says so.
TEST_F(BackupTest, ARestoreIsRefusedWhileAGameIsPlayed)
{
    Wire();
    ASSERT_TRUE(SaveWithMisses(4));
    const QString strBackup = doc.Backups().List().front().strFile;
    windows->OnReview();
    ASSERT_NE(windows->Game(), nullptr);
    ASSERT_TRUE(windows->Game()->IsPlaying());
    boxes.bYes = true;
    const qsizetype nBefore = boxes.texts.size();

    frame.Action(CMainFrame::ID_FILE_RESTORE_BACKUP)->trigger();
    EXPECT_EQ(windows->RestoreWindow(), nullptr);
    EXPECT_FALSE(windows->RestoreBackup(strBackup, QStringLiteral("today")));
    ASSERT_EQ(boxes.texts.size(), nBefore + 2);
    for (const QString& strText : boxes.texts.mid(nBefore))
        EXPECT_TRUE(strText.startsWith(QStringLiteral("A backup cannot be restored while a game is played")))
            << strText.toStdString();
    GrammarStore file;
    ASSERT_EQ(LoadGrammarFile(FilePath(File()), file), FileError::None);
    EXPECT_EQ(file[0].nIncorrect, 4);
}

// Takes the folders the settings window opens.
class FolderRecorder : public QObject
{
    Q_OBJECT
public:
    FolderRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~FolderRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void Open(const QUrl& url) { opened << url; }

    QList<QUrl> opened;
};

// Preferences turn the backups off and on, and open the folder they are in,
// made when no backup was made yet.
TEST_F(BackupTest, PreferencesTurnBackupsOffAndOpenTheirFolder)
{
    Wire();
    FolderRecorder recorder;
    windows->OnPreferences();
    CSettingsDlg* pSettings = windows->Preferences();
    ASSERT_NE(pSettings, nullptr);
    EXPECT_TRUE(pSettings->BackupsBox()->isChecked());
    pSettings->BackupsBox()->click();
    EXPECT_EQ(Settings::Get(Settings::kBackups), 0);
    ASSERT_TRUE(SaveWithMisses(4));
    EXPECT_TRUE(doc.Backups().List().empty());

    pSettings->OpenBackupsButton()->click();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(doc.Backups().Folder()));
    EXPECT_TRUE(QDir(doc.Backups().Folder()).exists());
    EXPECT_TRUE(boxes.texts.isEmpty());

    pSettings->RestoreDefaultsButton()->click();
    EXPECT_TRUE(pSettings->BackupsBox()->isChecked());
    EXPECT_EQ(Settings::Get(Settings::kBackups), 1);
}

} // namespace

#include "BackupTest.moc"
