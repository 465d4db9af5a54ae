#include "RunningProgram.h"

#include "document/CProgramInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Claim = CProgramInstance::Claim;
using namespace std::chrono_literals;

class ProgramInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(Path("data")));
        strFile = Path("data/JLPTGrammar.dat");
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override { CProgramInstance::SetWaitForRunningForTests(5000ms); }

    QString Path(const QString& strName) const { return root.filePath(strName); }
    QString State() const { return Path(QStringLiteral("state")); }

    QTemporaryDir root;
    QString strFile;
};

// A later start on the file a running program has, by whatever name it
// reaches that file, asks that program to show its panel and ends; another
// file runs beside it.
TEST_F(ProgramInstanceTest, ASecondStartOnTheSameFileIsHandedOverByAnyNameOfIt)
{
    ASSERT_TRUE(QFile::link(strFile, Path("link.dat")));
    ASSERT_TRUE(QFile::link(Path("data"), Path("linked-folder")));
    ASSERT_TRUE(QFile::link(Path("link.dat"), Path("link-to-link.dat")));
    struct Case
    {
        const char* name;
        QString strSecond;
        Claim expected;
        int nShown;
    };
    const Case cases[] = {
        {"the same path", strFile, Claim::HandedOver, 1},
        {"a symbolic link to it", Path("link.dat"), Claim::HandedOver, 1},
        {"a link to that link", Path("link-to-link.dat"), Claim::HandedOver, 1},
        {"a linked folder", Path("linked-folder/JLPTGrammar.dat"), Claim::HandedOver, 1},
        {"a path through ..", Path("data/../data/JLPTGrammar.dat"), Claim::HandedOver, 1},
        {"another file", Path("data/Other.dat"), Claim::First, 0},
    };
    for (const Case& c : cases) {
        RunningProgram first(strFile, State());
        ASSERT_EQ(first.Claim(), Claim::First) << c.name;
#ifndef Q_OS_WIN
        // The running program's socket is its user's alone to connect to.
        const QFileInfo socket(
            QDir(QDir::tempPath())
                .filePath(CProgramInstance::ServerName(CProgramInstance::ResolvedFile(strFile))));
        EXPECT_TRUE(socket.exists()) << c.name;
        EXPECT_EQ(socket.permissions()
                      & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions())
            << c.name;
#endif
        CProgramInstance second(c.strSecond, State());
        EXPECT_EQ(second.ClaimGrammarFile(), c.expected) << c.name;
        EXPECT_EQ(first.Shown(), c.nShown) << c.name;
    }
}

// Before the first copy the file is not there: two first starts still meet,
// also through a link to the file that is still to be made.
TEST_F(ProgramInstanceTest, FirstStartsMeetBeforeTheFileExists)
{
    const QString strNew = Path("data/New.dat");
    ASSERT_TRUE(QFile::link(strNew, Path("dangling.dat")));
    const QString strResolved = CProgramInstance::ResolvedFile(strNew);
    EXPECT_EQ(CProgramInstance::ResolvedFile(Path("dangling.dat")), strResolved);
    RunningProgram first(Path("dangling.dat"), State());
    ASSERT_EQ(first.Claim(), Claim::First);
    // The copy is made meanwhile: the file's name now resolves the same.
    QFile made(strNew);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    EXPECT_EQ(CProgramInstance::ResolvedFile(strNew), strResolved);
    CProgramInstance second(strNew, State());
    EXPECT_EQ(second.ClaimGrammarFile(), Claim::HandedOver);
    EXPECT_EQ(first.Shown(), 1);
}

// A program that holds the file and cannot be reached (busy, stopped, or its
// server elsewhere) is named; once it has ended, the next start runs.
TEST_F(ProgramInstanceTest, ARunningProgramThatDoesNotAnswerIsNamedAndItsEndFreesTheFile)
{
    const QString strLock = CProgramInstance::LockFileName(CProgramInstance::ResolvedFile(strFile), State());
    ASSERT_TRUE(QDir().mkpath(State()));
    auto pHeld = std::make_unique<QLockFile>(strLock);
    ASSERT_TRUE(pHeld->tryLock(0));
    CProgramInstance second(strFile, State());
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(second.ClaimGrammarFile(300ms), Claim::Unreachable);
    EXPECT_GE(waited.elapsed(), 250) << "a program still starting is waited for";
    EXPECT_EQ(
        second.AlreadyRunningMessage(),
        QStringLiteral("Zettelkram is already running with %1.").arg(QDir::toNativeSeparators(strFile)));

    pHeld.reset();
    CProgramInstance third(strFile, State());
    EXPECT_EQ(third.ClaimGrammarFile(300ms), Claim::First);
}

// A crashed program leaves its lock (with a process id that runs no more) and
// its server's socket: neither keeps the next start from running, and that
// start is then found by the one after it.
TEST_F(ProgramInstanceTest, WhatACrashedProgramLeftNeverBlocksAStart)
{
    const QString strLock = CProgramInstance::LockFileName(CProgramInstance::ResolvedFile(strFile), State());
    ASSERT_TRUE(QDir().mkpath(State()));
    // A lock as this machine writes it, with the id of a process that ended.
    QByteArray lockText;
    {
        QLockFile real(strLock);
        ASSERT_TRUE(real.tryLock(0));
        QFile file(strLock);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        lockText = file.readAll();
    }
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 nDeadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    lockText = QByteArray::number(nDeadPid) + lockText.mid(lockText.indexOf('\n'));
    QFile lock(strLock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(lockText);
    lock.close();
    // The crashed program's socket, where a server of that name listens.
    const QString strSocket =
        QDir(QDir::tempPath())
            .filePath(CProgramInstance::ServerName(CProgramInstance::ResolvedFile(strFile)));
    QFile socket(strSocket);
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    RunningProgram next(strFile, State());
    EXPECT_EQ(next.Claim(), Claim::First);
    CProgramInstance after(strFile, State());
    EXPECT_EQ(after.ClaimGrammarFile(), Claim::HandedOver);
    EXPECT_EQ(next.Shown(), 1);
    next.End();
    EXPECT_FALSE(QFile::exists(strLock));
}

// A state folder that takes no lock keeps no start from running; the server
// still finds the second.
TEST_F(ProgramInstanceTest, WithoutALockTheServerAloneFindsTheRunningProgram)
{
    QFile blocker(State());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    RunningProgram first(strFile, State());
    ASSERT_EQ(first.Claim(), Claim::First);
    CProgramInstance second(strFile, State());
    EXPECT_EQ(second.ClaimGrammarFile(300ms), Claim::HandedOver);
    EXPECT_EQ(first.Shown(), 1);
}

} // namespace
