#pragma once

#include <QLockFile>
#include <QObject>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>

#ifdef Q_OS_WIN
#include <QLocalServer>
class QLocalSocket;
#else
class QSocketNotifier;
#endif

// One program per grammar file. Two programs on one file each keep the store
// they read at start and write all of it at every save, so the counts of one
// are lost to the other. A start claims the file it resolved: the first
// program holds a lock in the state folder for its whole run and listens on a
// local server whose name comes from the file and the user; a later start
// finds the lock taken, asks that server to show its study panel, and ends.
//
// The lock settles two starts at the same moment. A program that crashed
// leaves its lock behind with a process id that no longer runs: the lock's
// own stale check takes it over, so such a lock never keeps a start from
// running. Where the state folder takes no lock file, the server alone is
// asked, and the start runs when nobody answers.
class CProgramInstance : public QObject
{
    Q_OBJECT
public:
    // `strGrammarFile` is the grammar file the start is to read and write,
    // `strStateFolder` the folder of the lock (made when missing).
    CProgramInstance(const QString& strGrammarFile, const QString& strStateFolder, QObject* parent = nullptr);
    ~CProgramInstance() override;

    enum class Claim
    {
        First, // no other program has the file: this one runs
        HandedOver, // the running program was asked to show its panel and said so
        Unreachable, // a running program holds the file but did not answer in time
    };

    // Claims the grammar file; a running program is waited for until the
    // wait has passed (it may be starting, or busy with a save).
    Claim ClaimGrammarFile();
    Claim ClaimGrammarFile(std::chrono::milliseconds wait);

    // What an Unreachable claim tells the learner, naming the file in full.
    QString AlreadyRunningMessage() const;

    // The file the grammar file's name leads to: a symbolic link counts as
    // the file it points to, also before that file exists (a first start).
    static QString ResolvedFile(const QString& strGrammarFile);
    // The server's name and the lock file for a resolved file and this user.
    static QString ServerName(const QString& strResolvedFile);
    static QString LockFileName(const QString& strResolvedFile, const QString& strStateFolder);

    const QString& ServerName() const { return m_strServerName; }
    const QString& LockFile() const { return m_strLockFile; }

    // How long a start waits for a running program to answer; tests shorten it.
    static std::chrono::milliseconds WaitForRunning();
    static void SetWaitForRunningForTests(std::chrono::milliseconds wait);

signals:
    // A later start on the same file asks for the study panel.
    void ShowRequested();

private:
    // The file resolved once, for the server's name and the lock file.
    CProgramInstance(const QString& strGrammarFile, const QString& strResolvedFile,
                     const QString& strStateFolder, QObject* parent);
    void Listen();
    // Removes the server a program that crashed left under this name.
    void RemoveStaleServer();
    // Asks the program listening under the server name to show its panel:
    // true when it said so; bReached when anybody answered the connection.
    bool AskToShow(const QDeadlineTimer& deadline, bool& bReached);

    QString m_strGrammarFile;
    QString m_strServerName;
    QString m_strLockFile;
    QLockFile m_lock;
#ifdef Q_OS_WIN
    void TakeRequest(QLocalSocket* pSocket);
    // A child, so that it moves with this object to another thread.
    QLocalServer m_server;
#else
    // A Unix socket in the temporary folder, only this user's to connect
    // to: plain system calls, so that no network library is loaded at every
    // start for it.
    void TakeConnections();
    int m_nServer = -1;
    QSocketNotifier* m_pNotifier = nullptr; // a child, so that it moves with this object
    QString m_strSocketPath;
#endif
};
