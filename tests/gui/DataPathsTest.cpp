/*
 * Checks how CDataPaths chooses between a named folder, the program's folder, the installed data
 * folder and the per-user folder, and how the learner's grammar file first comes into being. The
 * tests lay files out under a temporary root, build a CDataPaths over those folders and compare
 * the paths, results and messages it gives. Where a copy is made, they also read back the bytes
 * and list what is left in the folder. The state folder and the environment belong to the whole
 * process, so tests that change them put the earlier values back.
 */
#include "storage/FirstCopy.h"
#include "document/CDataPaths.h"
#include "grammar/GrammarFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

namespace {

// An installed tree (prefix/bin beside its data folder), a folder that may be
// named as a portable folder and a per-user data folder, all throwaway.
class DataPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops here if there is no temporary root, as every path below is built from it.
        ASSERT_TRUE(root.isValid());
        for (const QString& strFolder : {Named(), Program(), Data(), User()})
            ASSERT_TRUE(QDir().mkpath(strFolder));
    }

    QString Named() const { return root.filePath(QStringLiteral("stick/zettelkram")); }
    QString Program() const { return root.filePath(QStringLiteral("prefix/bin")); }
    QString Data() const
    {
        // The data folder is given relative to the program's. cleanPath folds any ".." in the
        // joined path, which matters because the tests compare paths as strings.
        return QDir::cleanPath(Program() + QLatin1Char('/') + CDataPaths::DataFolderFromProgram());
    }
    QString User() const { return root.filePath(QStringLiteral("home/zettelkram")); }
    // An empty strNamed stands for a start without a named folder. Every call builds a new object,
    // so a test that changes the disk between two calls carries nothing over from the earlier
    // object.
    CDataPaths Paths(const QString& strNamed = {}) const { return CDataPaths(strNamed, Program(), User()); }

    // Replaces the whole file, and has closed it on return. A failed open ends only this helper
    // and is recorded as a failure; the calling test goes on.
    static void Write(const QString& strPath, const QByteArray& bytes)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file
    // in a comparison.
    static QByteArray Read(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden files are listed too, because a save's temporary name starts with a dot and would
    // otherwise go unnoticed. A folder that does not exist gives an empty list.
    QStringList UserFolderEntries() const
    {
        return QDir(User()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Deletes the whole tree when the fixture goes; gtest builds a new fixture for each test, so
    // no test sees another's files.
    QTemporaryDir root;
};

// Which file wins, for every kind of file, by what the folders hold. The
// working folder is never asked: a file that sits where the program was
// started from does not take over.
TEST_F(DataPathsTest, APortableFolderWinsOverTheInstalledTree)
{
    const QString g = CDataPaths::GrammarFileName();
    struct Case
    {
        const char* name;
        bool bNamed; // --portable names Named()
        bool bDataFolder; // the data folder lies beside the program
        // The files put into each folder before the paths are asked.
        QStringList namedFiles, programFiles, userFiles;
        // The answers expected: full paths, with meanings in the order the files are to be read.
        QString grammar, font, pictures;
        QStringList meanings;
    };
    const QString n = Named(), p = Program(), d = Data(), u = User();
    // The grammar file settles which folder wins, and the other files are then looked up one by
    // one. With only the grammar file beside the program and no data folder, the grammar is p's,
    // the font still resolves to d/azuki.ttf though nothing is there, and the list of meanings is
    // empty. With the data folder present, the same grammar file beside the program is passed over
    // for the user's. A named folder wins even while empty, and the data folder fills in the rest.
    const Case cases[] = {
        {"installed, first start",
         false,
         true,
         {},
         {},
         {},
         u + "/" + g,
         d + "/azuki.ttf",
         d,
         {d + "/meanings.tsv"}},
        {"installed, learner has own meanings",
         false,
         true,
         {},
         {},
         {g, "meanings.tsv"},
         u + "/" + g,
         d + "/azuki.ttf",
         d,
         {d + "/meanings.tsv", u + "/meanings.tsv"}},
        {"a grammar file beside a build's program, its data folder beside",
         false,
         true,
         {},
         {g, "azuki.ttf"},
         {},
         u + "/" + g,
         d + "/azuki.ttf",
         d,
         {d + "/meanings.tsv"}},
        {"portable program folder",
         false,
         false,
         {},
         {g, "azuki.ttf", "GameCastle.png", "meanings.tsv"},
         {g, "meanings.tsv"},
         p + "/" + g,
         p + "/azuki.ttf",
         p,
         {p + "/meanings.tsv"}},
        {"portable program folder, grammar file only",
         false,
         false,
         {},
         {g},
         {},
         p + "/" + g,
         d + "/azuki.ttf",
         d,
         {}},
        {"named folder",
         true,
         true,
         {g, "azuki.ttf", "GameFlag.png", "meanings.tsv"},
         {},
         {g},
         n + "/" + g,
         n + "/azuki.ttf",
         n,
         {n + "/meanings.tsv"}},
        {"named folder, grammar file only, over a portable program folder",
         true,
         false,
         {g},
         {g, "azuki.ttf"},
         {},
         n + "/" + g,
         d + "/azuki.ttf",
         d,
         {}},
        {"named folder still empty",
         true,
         true,
         {},
         {},
         {g},
         n + "/" + g,
         d + "/azuki.ttf",
         d,
         {d + "/meanings.tsv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own empty folders.
        for (const QString& strFolder : {Named(), Program(), Data(), User()}) {
            QDir(strFolder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(strFolder));
        }
        if (c.bDataFolder) {
            for (const QString& strName : {g, QStringLiteral("azuki.ttf"), QStringLiteral("meanings.tsv"),
                                           QStringLiteral("GameCastle.png")})
                Write(Data() + QLatin1Char('/') + strName, "shipped");
        } else {
            // The loop above has just made this folder, and a case without a data folder needs it
            // absent, not merely empty.
            QDir(Data()).removeRecursively();
        }
        for (const QString& strName : c.namedFiles)
            Write(Named() + QLatin1Char('/') + strName, "named");
        for (const QString& strName : c.programFiles)
            Write(Program() + QLatin1Char('/') + strName, "beside");
        for (const QString& strName : c.userFiles)
            Write(User() + QLatin1Char('/') + strName, "own");

        const CDataPaths paths = Paths(c.bNamed ? Named() : QString());
        EXPECT_EQ(paths.GrammarFile(), c.grammar);
        // Portable means that the grammar file is not the per-user one: false for the first row,
        // true for a named folder that is still empty.
        EXPECT_EQ(paths.IsPortable(), c.grammar != u + "/" + g);
        // The shipped file's path stays the same whichever folder wins, and also when the data
        // folder is gone.
        EXPECT_EQ(paths.ShippedGrammarFile(), d + "/" + g);
        EXPECT_EQ(paths.ReadOnlyFile(QStringLiteral("azuki.ttf")), c.font);
        EXPECT_EQ(paths.PictureFolder(), c.pictures);
        EXPECT_EQ(paths.CompanionFiles(QStringLiteral("meanings.tsv")), c.meanings);
        // No case writes this file, so the list must be empty and not hold paths to files that are
        // not there.
        EXPECT_EQ(paths.CompanionFiles(QStringLiteral("confusable.tsv")), QStringList());
    }
}

// The learner's groups that a folder taking no new files sent to the state
// folder are read at the next start, after the shipped and the own ones.
TEST_F(DataPathsTest, ALearnersLinesInTheStateFolderAreReadAfterTheOthers)
{
    const QString strState = root.filePath(QStringLiteral("state"));
    ASSERT_TRUE(QDir().mkpath(strState));
    // The override is static and would outlast this test, so the earlier folder is kept and set
    // again at the end. The check in between is an EXPECT, so a mismatch still reaches that last
    // call.
    const QString strBefore = CDataPaths::StateFolder();
    CDataPaths::SetStateFolderForTests(strState);
    const QString strName = QStringLiteral("confusable.tsv");
    Write(Data() + QLatin1Char('/') + strName, "shipped");
    Write(User() + QLatin1Char('/') + strName, "own");
    Write(strState + QLatin1Char('/') + strName, "in the state folder");
    EXPECT_EQ(Paths().CompanionFiles(strName),
              QStringList({Data() + QLatin1Char('/') + strName, User() + QLatin1Char('/') + strName,
                           strState + QLatin1Char('/') + strName}));
    CDataPaths::SetStateFolderForTests(strBefore);
}

// Plays two starts in a row: one with no per-user folder at all, and one where the learner's file
// and the shipped file have both changed since.
TEST_F(DataPathsTest, TheFirstStartCopiesTheShippedFileAndNoStartReplacesTheLearnersCopy)
{
    const QString strShipped = Paths().ShippedGrammarFile();
    const QString strOwn = Paths().GrammarFile();
    // The CR LF at the end would expose a copy that translates line ends; Write adds no
    // translation of its own.
    Write(strShipped, QByteArray("shipped grammar\r\n", 17));
    QFile::setPermissions(strShipped,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // SetUp made this folder. Without it, the copy has to create the folder as well as the file.
    QDir(User()).removeRecursively();

    EXPECT_EQ(Paths().CreateLearnerCopy(), CDataPaths::CopyResult::Created);
    EXPECT_EQ(Read(strOwn), Read(strShipped));
    // The copy is the learner's to write, even from a read-only installed file.
    EXPECT_TRUE(QFileInfo(strOwn).permissions() & QFileDevice::WriteOwner);
    // Exactly one entry shows that the copy left no temporary file behind.
    EXPECT_EQ(UserFolderEntries(), QStringList{CDataPaths::GrammarFileName()});

    // Counts saved since, then a new shipped file (a rebuild, an upgrade).
    Write(strOwn, "the learner's counts");
    // The shipped file was made read-only above and must be writable again before Write can
    // replace it.
    QFile::setPermissions(strShipped, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Write(strShipped, "newer shipped grammar");
    // The learner's file now differs from the shipped one, yet its being there is enough: no copy
    // is made.
    EXPECT_EQ(Paths().CreateLearnerCopy(), CDataPaths::CopyResult::NotNeeded);
    EXPECT_EQ(Read(strOwn), QByteArray("the learner's counts"));
    EXPECT_EQ(UserFolderEntries(), QStringList{CDataPaths::GrammarFileName()});
}

TEST_F(DataPathsTest, APortableFolderKeepsItsFileAndANamedEmptyOneGetsACopy)
{
    Write(Paths().ShippedGrammarFile(), "shipped");
    QDir(Named()).removeRecursively();
    // A folder named on the command line and not there yet: made, with a copy.
    EXPECT_EQ(Paths(Named()).CreateLearnerCopy(), CDataPaths::CopyResult::Created);
    EXPECT_EQ(Read(Named() + QStringLiteral("/JLPTGrammar.dat")), QByteArray("shipped"));
    Write(Named() + QStringLiteral("/JLPTGrammar.dat"), "played");
    EXPECT_EQ(Paths(Named()).CreateLearnerCopy(), CDataPaths::CopyResult::NotNeeded);
    EXPECT_EQ(Read(Named() + QStringLiteral("/JLPTGrammar.dat")), QByteArray("played"));
    // Starts with a named folder leave the per-user folder untouched.
    EXPECT_TRUE(UserFolderEntries().isEmpty());

    // From here the start is an ordinary one. The per-user folder is still empty, so a copy is
    // wanted but has no source, and no empty file may be left in its place.
    QFile::remove(Paths().ShippedGrammarFile());
    EXPECT_EQ(Paths().CreateLearnerCopy(), CDataPaths::CopyResult::NoShippedFile);
    EXPECT_TRUE(UserFolderEntries().isEmpty());
}

TEST_F(DataPathsTest, ACopyThatCannotBeMadeLeavesNothingAndItsMessageNamesBothFiles)
{
    Write(Paths().ShippedGrammarFile(), "shipped");
    // A plain file where the per-user folder should be: no folder can be
    // made there, whoever runs the test.
    QDir(User()).removeRecursively();
    Write(User(), "in the way");
    EXPECT_EQ(Paths().CreateLearnerCopy(), CDataPaths::CopyResult::Failed);
    // The failed attempt must not remove or overwrite what stood in the way.
    EXPECT_EQ(Read(User()), QByteArray("in the way"));
    // The message comes from a new object, so it depends on the folders and not on the failed
    // attempt. Giving arg() both paths at once keeps a "%2" inside the first path from being
    // replaced.
    EXPECT_EQ(Paths().CopyFailedMessage(),
              QStringLiteral("Could not create your grammar file %1 as a copy of %2.")
                  .arg(QDir::toNativeSeparators(User() + QStringLiteral("/JLPTGrammar.dat")),
                       QDir::toNativeSeparators(Data() + QStringLiteral("/JLPTGrammar.dat"))));
}

// A first start cut short where the system has no unnamed files left the
// save's fixed temporary name behind: the next start removes it and makes
// the copy, and never replaces a learner's file that appeared meanwhile.
TEST_F(DataPathsTest, TheNextStartRemovesWhatACutShortFirstStartLeft)
{
    Write(Paths().ShippedGrammarFile(), "shipped");
    // The temporary name is the file's own name with a dot before it and ".saving" after it.
    const QString strStray = User() + QStringLiteral("/.JLPTGrammar.dat.saving");
    Write(strStray, "half a co");
    EXPECT_EQ(Paths().CreateLearnerCopy(), CDataPaths::CopyResult::Created);
    EXPECT_EQ(Read(Paths().GrammarFile()), QByteArray("shipped"));
    EXPECT_EQ(UserFolderEntries(), QStringList{CDataPaths::GrammarFileName()});

    // Calls the storage function directly, as if the file had appeared after the check for it: the
    // result is Exists and the old bytes stay.
    const std::filesystem::path target((User() + QStringLiteral("/JLPTGrammar.dat")).toStdU16String());
    EXPECT_EQ(CreateFileOnce(target, "copy"), CreateFileResult::Exists);
    EXPECT_EQ(Read(Paths().GrammarFile()), QByteArray("shipped"));
}

TEST_F(DataPathsTest, AMissingDataFolderIsNamedInItsOwnMessage)
{
    // The data folder is there but empty, so this message is about the folder and not about the
    // grammar file in it.
    EXPECT_EQ(Paths().MissingDataFolderMessage(), QString());
    QDir(Data()).removeRecursively();
    // A missing folder gives the same result as a missing file; the message is what tells them
    // apart.
    EXPECT_EQ(Paths().CreateLearnerCopy(), CDataPaths::CopyResult::NoShippedFile);
    EXPECT_EQ(
        Paths().MissingDataFolderMessage(),
        QStringLiteral("Zettelkram's data folder %1 was not found, so your grammar file %2 could not be made "
                       "from it. Installing Zettelkram again brings the folder back.")
            .arg(QDir::toNativeSeparators(Data()),
                 QDir::toNativeSeparators(User() + QStringLiteral("/JLPTGrammar.dat"))));
}

#ifndef Q_OS_WIN
// The environment of one test, put back afterwards.
class EnvironmentTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // An empty optional marks a variable that was not set before, which is unset again and not
        // left as an empty string.
        for (const auto& [name, value] : saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        CDataPaths::SetStateFolderForTests(stateForTests);
    }

    // Sets a variable, or unsets it when value is null. The old value is saved only on the first
    // call for a name: the state folder test sets XDG_STATE_HOME three times, and saving each time
    // would restore "/var/state" or "relative" instead of the original.
    void Set(const char* name, const char* value)
    {
        if (!saved.contains(name))
            saved[name] =
                qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    std::map<std::string, std::optional<QByteArray>> saved;
    // Read while the fixture is being built, before the test's body can change it.
    QString stateForTests = CDataPaths::StateFolder();
};

TEST_F(EnvironmentTest, RelativeBaseFoldersAreIgnored)
{
    Set("XDG_DATA_HOME", "relative/data");
    Set("XDG_STATE_HOME", "/abs/state");
    Set("XDG_CONFIG_HOME", "config");
    // The two relative values are unset and the absolute one is kept.
    CDataPaths::IgnoreRelativeBaseFolders();
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_DATA_HOME"));
    EXPECT_EQ(qgetenv("XDG_STATE_HOME"), QByteArray("/abs/state"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
}

TEST_F(EnvironmentTest, TheStateFolderFollowsTheBaseDirectoryRules)
{
    // An empty override lets the environment decide again; otherwise the cases below would have no
    // effect.
    CDataPaths::SetStateFolderForTests(QString());
    Set("HOME", "/home/learner");
    // A relative value counts as no value: "relative" gives the same folder under HOME as the
    // unset variable does.
    const std::pair<const char*, QString> cases[] = {
        {"/var/state", QStringLiteral("/var/state/zettelkram")},
        {"relative", QStringLiteral("/home/learner/.local/state/zettelkram")},
        {nullptr, QStringLiteral("/home/learner/.local/state/zettelkram")},
    };
    for (const auto& [value, expected] : cases) {
        Set("XDG_STATE_HOME", value);
        EXPECT_EQ(CDataPaths::StateFolder(), expected) << (value ? value : "unset");
    }
}
#endif

} // namespace
