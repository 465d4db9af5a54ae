#include "FileSizeLimit.h"
#include "RecordingBoxes.h"
#include "app/CZettelkramApp.h"
#include "app/DocumentBoxes.h"
#include "storage/FileSizeSignal.h"
#include "grammar/GrammarFile.h"
#include "document/CDataPaths.h"
#include "document/CGrammarUpgrade.h"
#include "ui/MessageBoxes.h"
#include "document/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Outcome = CGrammarUpgrade::Outcome;

// Builds the bytes of a grammar file from entries whose numbers may be left 0: they are numbered
// from 1 here. The last entry is then repeated, so three entries give records numbered 1, 2, 3, 3.
// The list must not be empty.
QByteArray Bytes(GrammarStore entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].nNum = static_cast<std::int32_t>(i + 1);
    entries.push_back(entries.back());
    const std::string bytes = SerializeGrammar(entries);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The shipped file of the version the learner installed first, and of this
// one: a sentence made fairer, an entry renamed (with its sentence) and a
// pattern added.
const QByteArray kOld = Bytes({{0, u"ものの", u"買ったものの", 2, 0},
                               {0, u"ばかりに", u"言ったばかりに", 2, 0},
                               {0, u"極まる", u"失礼極まる", 1, 0}});
const QByteArray kNew = Bytes({{0, u"ものの", u"買ってはみたものの", 2, 0},
                               {0, u"ばかりに", u"一言言ったばかりに", 2, 0},
                               {0, u"極まりない", u"失礼極まりない", 1, 0},
                               {0, u"矢先に", u"出かける矢先に", 1, 0}});

// The learner's copy of kOld after some games and one sentence of their own.
const QByteArray kPlayed = Bytes({{0, u"ものの", u"買ったものの", 2, 3},
                                  {0, u"ばかりに", u"私が言ったばかりに", 2, 1},
                                  {0, u"極まる", u"失礼極まる", 1, 2}});
// kPlayed with kNew merged in.
const QByteArray kMerged = Bytes({{0, u"ものの", u"買ってはみたものの", 2, 3},
                                  {0, u"ばかりに", u"私が言ったばかりに", 2, 1},
                                  {0, u"極まりない", u"失礼極まりない", 1, 2},
                                  {0, u"矢先に", u"出かける矢先に", 1, 0}});

// An installed tree (prefix/bin beside the data folder), a working folder, the
// learner's data and state folders and the settings, all throwaway; each
// start runs what the program runs before its main window shows.
class UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const QString& strFolder : {Work(), Program(), Data(), User()})
            ASSERT_TRUE(QDir().mkpath(strFolder));
        Write(Data() + "/renames.tsv", "極まる\t極まりない\n");
        Settings::Remove(Settings::kDeclinedGrammar);
        SetMessageBoxes(&boxes);
    }
    void TearDown() override { SetMessageBoxes(nullptr); }

    QString Work() const { return root.filePath(QStringLiteral("work")); }
    QString Program() const { return root.filePath(QStringLiteral("prefix/bin")); }
    QString Data() const
    {
        return QDir::cleanPath(Program() + QLatin1Char('/') + CDataPaths::DataFolderFromProgram());
    }
    QString User() const { return root.filePath(QStringLiteral("home/zettelkram")); }
    QString State() const { return root.filePath(QStringLiteral("state/zettelkram")); }
    QString Own() const { return User() + "/JLPTGrammar.dat"; }
    QString Base() const { return User() + "/.JLPTGrammar.base.dat"; }
    // The name holds the program's version, so a second upgrade under the same version arrives at
    // the same name.
    QString Copy(const QString& strFolder) const
    {
        return strFolder + "/JLPTGrammar.dat.before-" + QCoreApplication::applicationVersion() + ".bak";
    }

    void Ship(const QByteArray& bytes) { Write(Data() + "/JLPTGrammar.dat", bytes); }

    // strPortable: the folder named on the command line, if any.
    Outcome Start(bool bAskAgain = false, const QString& strPortable = {})
    {
        const CDataPaths paths(strPortable, Program(), User());
        CGrammarUpgrade upgrade =
            CGrammarUpgrade::AtStartUp(paths, paths.CreateLearnerCopy(), State(), bAskAgain);
        return DocumentBoxes::AskUpgrade(upgrade);
    }

    // A learner who installed the old version and played.
    void InstalledAndPlayed()
    {
        // The first start puts kOld in place both as the learner's copy and as the base. The later
        // writes replace only the copy and the shipped file, so the base stays at kOld and the
        // next Start finds something to merge.
        Ship(kOld);
        ASSERT_EQ(Start(), Outcome::NothingNew);
        Write(Own(), kPlayed);
        Ship(kNew);
    }

    QString Question(const QString& strCopy, const QString& strWhere = {}) const
    {
        return "This version brings 1 new pattern, 2 improved example sentences and 1 renamed pattern. Your "
               "counts "
               "and your own changes are kept; your current file is kept as "
            + QDir::toNativeSeparators(strCopy) + strWhere + ". Update your grammar file?";
    }

    static void Write(const QString& strPath, const QByteArray& bytes)
    {
        // Closed as the function returns, so the bytes are in the file before the next call reads
        // it.
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray Read(const QString& strPath)
    {
        QFile file(strPath);
        // The marker keeps a file that cannot be opened apart from an empty one when contents are
        // compared.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir root;
    RecordingBoxes boxes;
};

TEST_F(UpgradeTest, TheFirstStartKeepsTheShippedFileAsTheBaseAndAsksNothing)
{
    Ship(kOld);
    EXPECT_EQ(Start(), Outcome::NothingNew);
    EXPECT_EQ(Read(Own()), kOld);
    EXPECT_EQ(Read(Base()), kOld);
    // The copy now differs from the shipped file, but the base does not, so the difference is the
    // learner's own and there is nothing to ask.
    Write(Own(), kPlayed);
    EXPECT_EQ(Start(), Outcome::NothingNew);
    EXPECT_EQ(Read(Own()), kPlayed);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
}

TEST_F(UpgradeTest, YesBringsTheNewVersionInAndKeepsTheOldFile)
{
    InstalledAndPlayed();
    boxes.bYes = true;
    EXPECT_EQ(Start(), Outcome::Upgraded);
    EXPECT_EQ(boxes.texts, QStringList{Question(Copy(User()))});
    // ものの still had the sentence of the base, so it takes the new one and keeps its count of 3.
    // ばかりに had been changed by the learner, so 私が言ったばかりに stays even though the shipped sentence
    // changed as well.
    EXPECT_EQ(Read(Own()), kMerged) << "every count and the learner's sentence stay";
    EXPECT_EQ(Read(Copy(User())), kPlayed);
    EXPECT_EQ(Read(Base()), kNew);

    // Asked once: the next start finds the base up to date.
    EXPECT_EQ(Start(), Outcome::NothingNew);
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(UpgradeTest, ACopyKeptBeforeAnEarlierUpgradeToThisVersionIsNeverWrittenOver)
{
    InstalledAndPlayed();
    Write(Copy(User()), "the first copy");
    boxes.bYes = true;
    EXPECT_EQ(Start(), Outcome::Upgraded);
    EXPECT_EQ(Read(Copy(User())), "the first copy");
    EXPECT_EQ(Read(Own()), kMerged);
}

TEST_F(UpgradeTest, NoChangesNothingAndIsAskedAgainOnlyForANewerFileOrOnRequest)
{
    InstalledAndPlayed();
    EXPECT_EQ(Start(), Outcome::Declined);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(Read(Own()), kPlayed);
    EXPECT_EQ(Read(Base()), kOld);
    EXPECT_FALSE(QFileInfo::exists(Copy(User())));

    EXPECT_EQ(Start(), Outcome::Declined);
    EXPECT_EQ(boxes.texts.size(), 1) << "not asked again about the same shipped file";
    EXPECT_EQ(Start(true), Outcome::Declined);
    EXPECT_EQ(boxes.texts.size(), 2) << "--update-grammar asks again";

    const QByteArray newer = Bytes({{0, u"ものの", u"買ってはみたものの", 2, 0},
                                    {0, u"ばかりに", u"一言言ったばかりに", 2, 0},
                                    {0, u"極まりない", u"失礼極まりない", 1, 0},
                                    {0, u"矢先に", u"出かける矢先に", 1, 0},
                                    {0, u"とおぼしき", u"犯人とおぼしき男", 1, 0}});
    Ship(newer);
    boxes.bYes = true;
    EXPECT_EQ(Start(), Outcome::Upgraded);
    EXPECT_EQ(boxes.texts.size(), 3) << "a newer shipped file is offered";
    EXPECT_EQ(Read(Base()), newer);
    EXPECT_EQ(Read(Copy(User())), kPlayed);
}

TEST_F(UpgradeTest, ACopyMadeBeforeBasesWereKeptFollowsTheHistory)
{
    Write(Data() + "/history.tsv",
          "# "
          "word\tlevel\texample\nものの\t2\t買ったものの\nばかりに\t2\t言ったばかりに\n極まる\t1\t失礼極まる"
          "\n");
    QDir().mkpath(User());
    Write(Own(), kPlayed);
    Ship(kNew);
    boxes.bYes = true;
    EXPECT_EQ(Start(), Outcome::Upgraded);
    EXPECT_EQ(boxes.texts, QStringList{Question(Copy(User()))});
    EXPECT_EQ(Read(Own()), kMerged);
    EXPECT_EQ(Read(Base()), kNew);
}

TEST_F(UpgradeTest, APortableFolderOrAFileThatIsNoGrammarFileIsLeftAlone)
{
    Ship(kNew);
    Write(Work() + "/JLPTGrammar.dat", kPlayed);
    EXPECT_EQ(Start(false, Work()), Outcome::NothingNew);
    EXPECT_EQ(Read(Work() + "/JLPTGrammar.dat"), kPlayed);
    // Hidden files are listed as well because the base's name begins with a dot and would
    // otherwise go unnoticed.
    EXPECT_EQ(QDir(Work()).entryList(QDir::Files | QDir::Hidden), QStringList{"JLPTGrammar.dat"});
    QFile::remove(Work() + "/JLPTGrammar.dat");

    // Saved by an editor as UTF-8: nothing the program reads, nothing merged.
    const QByteArray text = "1;ものの;買ったものの;2;0\r\n";
    Write(Own(), text);
    // A different outcome from having nothing new: the file cannot be read as a grammar file, so
    // it stays as it is and no base is made for it.
    EXPECT_EQ(Start(), Outcome::NoChange);
    EXPECT_EQ(Read(Own()), text);
    EXPECT_FALSE(QFileInfo::exists(Base()));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
}

// Where the copy's folder takes no new files, the copy kept before the
// upgrade and the base go to the state folder, and the question says where.
TEST_F(UpgradeTest, AFolderThatTakesNoNewFilesKeepsTheCopyAndTheBaseInTheStateFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "folder permissions are Unix ones";
#else
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    InstalledAndPlayed();
    // The base is moved by hand to where an earlier start would have kept it for such a folder.
    // Its name there has no leading dot.
    QFile::remove(Base());
    ASSERT_TRUE(QDir().mkpath(State()));
    Write(State() + "/JLPTGrammar.base.dat", kOld);
    // Mode 0555 lets files be listed and opened but none be added. The grammar file's own mode is
    // unchanged, so the merged text can still be written into it.
    ASSERT_EQ(::chmod(QFile::encodeName(User()).constData(), 0555), 0);
    boxes.bYes = true;
    // The outcome is kept and checked later, so that the folder's mode is restored first and the
    // temporary tree can be removed even if a check fails.
    const Outcome outcome = Start();
    ::chmod(QFile::encodeName(User()).constData(), 0755);
    EXPECT_EQ(outcome, Outcome::Upgraded);
    EXPECT_EQ(boxes.texts, QStringList{Question(Copy(State()), " (its own folder takes no new files)")});
    EXPECT_EQ(Read(Own()), kMerged);
    EXPECT_EQ(Read(Copy(State())), kPlayed);
    EXPECT_EQ(Read(State() + "/JLPTGrammar.base.dat"), kNew);
#endif
}

// A renames.tsv or history.tsv that cannot be read would make the merge
// guess: nothing is merged, the file is named, and nothing is remembered, so
// the next start offers the update again.
TEST_F(UpgradeTest, ACompanionThatCannotBeReadIsNamedAndNothingIsMerged)
{
    InstalledAndPlayed();
    const QByteArray oversize(4 * 1024 * 1024 + 1, '#');
    for (const char* name : {"renames.tsv", "history.tsv"}) {
        SCOPED_TRACE(name);
        boxes.texts.clear();
        boxes.bYes = true;
        Write(Data() + "/renames.tsv", "極まる\t極まりない\n");
        QFile::remove(Data() + "/history.tsv");
        Write(Data() + "/" + name, oversize);
        EXPECT_EQ(Start(), Outcome::NoChange);
        EXPECT_EQ(boxes.texts,
                  QStringList{"This version's grammar file cannot be brought into "
                              + QDir::toNativeSeparators(Own()) + ": "
                              + QDir::toNativeSeparators(Data() + "/" + name)
                              + " is larger than 4 MiB and is not read. Your grammar file stays as it is; "
                                "Zettelkram offers the update again at the next start."});
        EXPECT_EQ(Read(Own()), kPlayed);
        EXPECT_EQ(Read(Base()), kOld);
        EXPECT_FALSE(QFile::exists(Copy(User())));
    }
    boxes.texts.clear();
    Write(Data() + "/renames.tsv", "極まる\t極まりない\n");
    QFile::remove(Data() + "/history.tsv");
    EXPECT_EQ(Start(), Outcome::Upgraded);
    EXPECT_EQ(boxes.texts, QStringList{Question(Copy(User()))});
    EXPECT_EQ(Read(Own()), kMerged);
}

#ifndef _WIN32
// A size limit below the base: the start goes on, the learner is told once
// that the base was not kept, and the next start keeps it.
TEST_F(UpgradeTest, ABaseThatCannotBeKeptIsToldAndKeptAtTheNextStart)
{
    Ship(kOld);
    Write(Own(), kPlayed); // a copy made before bases were kept
    IgnoreFileSizeSignal(); // as the program's start-up does
    {
        const FileSizeLimit limit(64);
        EXPECT_EQ(Start(), Outcome::NoChange);
    }
    // Never a part of the base in its place.
    EXPECT_EQ(Read(Base()), "<missing>");
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("The shipped grammar file that " + QDir::toNativeSeparators(Own())
                                          + " was made or last updated from could not be kept as "
                                          + QDir::toNativeSeparators(State() + "/JLPTGrammar.base.dat")
                                          + " ("))
        << boxes.texts[0].toStdString();
    EXPECT_EQ(Read(Own()), kPlayed);

    EXPECT_EQ(Start(), Outcome::NoChange);
    EXPECT_EQ(Read(Base()), kOld);
    EXPECT_EQ(boxes.texts.size(), 1);
}
#endif

// The program knows the option: an unknown one would end it at once.
TEST(UpgradeOptionTest, UpdateGrammarIsAnOptionOfTheProgram)
{
    QTemporaryDir work;
    // The folder, the message boxes and the fonts are shared by the whole process and are put back
    // below. The start is checked with EXPECT, not ASSERT, so that a failure still reaches those
    // lines.
    CDataPaths::SetNamedPortableFolder(work.path());
    QFile portable(work.filePath(QStringLiteral("JLPTGrammar.dat")));
    ASSERT_TRUE(portable.open(QIODevice::WriteOnly));
    portable.write(kOld);
    portable.close();
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    CZettelkramApp* app = CZettelkramApp::Instance();
    EXPECT_TRUE(app->InitInstance({QStringLiteral("zettelkram"), QStringLiteral("--update-grammar")}));
    app->ExitInstance();
    QFontDatabase::removeAllApplicationFonts();
    SetMessageBoxes(nullptr);
    CDataPaths::SetNamedPortableFolder({});
}

} // namespace
