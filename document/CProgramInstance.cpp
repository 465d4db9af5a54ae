#include "CProgramInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// QT_LOGGING_RULES="zettelkram.instance.info=true" shows what a claim found.
Q_LOGGING_CATEGORY(lcInstance, "zettelkram.instance", QtWarningMsg)

constexpr char kShowRequest[] = "show\n";
constexpr char kShownReply[] = "shown\n";
// A request or reply is one short line; anything longer is not ours.
constexpr qint64 kMaxLine = 64;
constexpr int kMaxLinks = 40;

std::chrono::milliseconds g_waitForRunning{5000};

// Two users on one machine never meet: the name is theirs alone.
QString UserKey()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
#endif
}

QString Key(const QString& strResolvedFile)
{
    QString strFile = strResolvedFile;
#ifdef Q_OS_WIN
    // One file, whatever case its name is typed in.
    strFile = strFile.toLower();
#endif
    const QByteArray key = (UserKey() + QLatin1Char('\n') + strFile).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32));
}

int Remaining(const QDeadlineTimer& deadline)
{
    return static_cast<int>(qMax<qint64>(1, deadline.remainingTime()));
}

} // namespace

CProgramInstance::CProgramInstance(const QString& strGrammarFile, const QString& strStateFolder,
                                   QObject* parent)
    : QObject(parent)
    , m_strGrammarFile(strGrammarFile)
    , m_strServerName(ServerName(ResolvedFile(strGrammarFile)))
    , m_strLockFile(LockFileName(ResolvedFile(strGrammarFile), strStateFolder))
    , m_lock(m_strLockFile)
    , m_server(this)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* pSocket = m_server.nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { TakeRequest(pSocket); });
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
            // A request written before the connection was taken is there already.
            TakeRequest(pSocket);
        }
    });
}

CProgramInstance::~CProgramInstance()
{
    m_server.close();
    m_lock.unlock();
}

QString CProgramInstance::ResolvedFile(const QString& strGrammarFile)
{
    const QString strCanonical = QFileInfo(strGrammarFile).canonicalFilePath();
    if (!strCanonical.isEmpty())
        return strCanonical;
    // Not there yet, or a link to a file not there yet: its folder resolved,
    // and the name the first copy gives it.
    QFileInfo target(QFileInfo(strGrammarFile).absoluteFilePath());
    for (int n = 0; n < kMaxLinks && target.isSymLink(); ++n)
        target = QFileInfo(target.symLinkTarget());
    const QString strFolder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return (strFolder.isEmpty() ? QDir::cleanPath(target.absolutePath()) : strFolder) + QLatin1Char('/')
        + target.fileName();
}

QString CProgramInstance::ServerName(const QString& strResolvedFile)
{
    return QStringLiteral("zettelkram-") + Key(strResolvedFile);
}

QString CProgramInstance::LockFileName(const QString& strResolvedFile, const QString& strStateFolder)
{
    return QDir(strStateFolder)
        .filePath(QStringLiteral("running-") + Key(strResolvedFile) + QStringLiteral(".lock"));
}

std::chrono::milliseconds CProgramInstance::WaitForRunning()
{
    return g_waitForRunning;
}

void CProgramInstance::SetWaitForRunningForTests(std::chrono::milliseconds wait)
{
    g_waitForRunning = wait;
}

CProgramInstance::Claim CProgramInstance::ClaimGrammarFile()
{
    return ClaimGrammarFile(g_waitForRunning);
}

CProgramInstance::Claim CProgramInstance::ClaimGrammarFile(std::chrono::milliseconds wait)
{
    QDir().mkpath(QFileInfo(m_strLockFile).absolutePath());
    const QDeadlineTimer deadline(wait);
    for (;;) {
        if (m_lock.tryLock(0)) {
            // Nobody else holds the file: a server name left by a program
            // that crashed is this one's now.
            QLocalServer::removeServer(m_strServerName);
            Listen();
            return Claim::First;
        }
        const bool bHeld = m_lock.error() == QLockFile::LockFailedError;
        QLocalSocket socket;
        socket.connectToServer(m_strServerName);
        if (socket.waitForConnected(Remaining(deadline))) {
            // Connected: the running program answers as soon as it can; one
            // request only, so that it shows its panel once.
            socket.write(kShowRequest);
            socket.waitForBytesWritten(Remaining(deadline));
            QByteArray reply;
            while (!reply.contains('\n') && reply.size() < kMaxLine
                   && socket.waitForReadyRead(Remaining(deadline)))
                reply += socket.read(kMaxLine);
            if (reply == kShownReply) {
                qCInfo(lcInstance) << "handed over to the program running with" << m_strGrammarFile;
                return Claim::HandedOver;
            }
            if (bHeld)
                return Claim::Unreachable;
        }
        if (!bHeld) {
            // No lock can be had here (a state folder that takes no file) and
            // nobody answers: the lock never keeps a start from running.
            qCInfo(lcInstance) << "no lock in" << m_strLockFile << "for" << m_strGrammarFile;
            QLocalServer::removeServer(m_strServerName);
            Listen();
            return Claim::First;
        }
        if (deadline.hasExpired())
            return Claim::Unreachable;
        QThread::msleep(50);
    }
}

void CProgramInstance::Listen()
{
    // Only this user may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_strServerName))
        qCInfo(lcInstance) << "listening as" << m_strServerName << "for" << m_strGrammarFile;
    else
        qCInfo(lcInstance) << "cannot listen as" << m_strServerName << ":" << m_server.errorString();
}

void CProgramInstance::TakeRequest(QLocalSocket* pSocket)
{
    if (!pSocket->canReadLine()) {
        if (pSocket->bytesAvailable() >= kMaxLine)
            pSocket->abort();
        return;
    }
    const QByteArray line = pSocket->readLine(kMaxLine);
    if (line != kShowRequest) {
        pSocket->abort();
        return;
    }
    qCInfo(lcInstance) << "a second start on" << m_strGrammarFile << "asks for the study panel";
    emit ShowRequested();
    pSocket->write(kShownReply);
    pSocket->flush();
    pSocket->disconnectFromServer();
}

QString CProgramInstance::AlreadyRunningMessage() const
{
    return QStringLiteral("Zettelkram is already running with %1.")
        .arg(QDir::toNativeSeparators(QFileInfo(m_strGrammarFile).absoluteFilePath()));
}
