#include "CProgramInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#ifdef Q_OS_WIN
#include <QLocalSocket>
#else
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

#ifndef Q_OS_WIN
// Where the server's socket lies, as a local server names it.
QString SocketPath(const QString& strName)
{
    return QDir(QDir::tempPath()).filePath(strName);
}

bool Address(const QString& strPath, sockaddr_un& address)
{
    const QByteArray path = QFile::encodeName(strPath);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

// One short line, read until the deadline.
QByteArray ReadLine(int fd, const QDeadlineTimer& deadline)
{
    QByteArray line;
    while (!line.contains('\n') && line.size() < kMaxLine) {
        pollfd polled{fd, POLLIN, 0};
        if (::poll(&polled, 1, Remaining(deadline)) <= 0)
            break;
        char buffer[kMaxLine];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<qsizetype>(n));
    }
    return line;
}

bool Send(int fd, const char* pszText)
{
    const std::size_t n = std::strlen(pszText);
    return ::send(fd, pszText, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}
#endif

} // namespace

CProgramInstance::CProgramInstance(const QString& strGrammarFile, const QString& strStateFolder,
                                   QObject* parent)
    : CProgramInstance(strGrammarFile, ResolvedFile(strGrammarFile), strStateFolder, parent)
{
}

CProgramInstance::CProgramInstance(const QString& strGrammarFile, const QString& strResolvedFile,
                                   const QString& strStateFolder, QObject* parent)
    : QObject(parent)
    , m_strGrammarFile(strGrammarFile)
    , m_strServerName(ServerName(strResolvedFile))
    , m_strLockFile(LockFileName(strResolvedFile, strStateFolder))
    , m_lock(m_strLockFile)
#ifdef Q_OS_WIN
    , m_server(this)
#endif
{
#ifdef Q_OS_WIN
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* pSocket = m_server.nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { TakeRequest(pSocket); });
            connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
            // A request written before the connection was taken is there already.
            TakeRequest(pSocket);
        }
    });
#endif
}

CProgramInstance::~CProgramInstance()
{
#ifdef Q_OS_WIN
    m_server.close();
#else
    delete m_pNotifier;
    if (m_nServer >= 0) {
        ::close(m_nServer);
        QFile::remove(m_strSocketPath);
    }
#endif
    m_lock.unlock();
}

void CProgramInstance::RemoveStaleServer()
{
#ifdef Q_OS_WIN
    QLocalServer::removeServer(m_strServerName);
#else
    QFile::remove(SocketPath(m_strServerName));
#endif
}

bool CProgramInstance::AskToShow(const QDeadlineTimer& deadline, bool& bReached)
{
    bReached = false;
#ifdef Q_OS_WIN
    QLocalSocket socket;
    socket.connectToServer(m_strServerName);
    if (!socket.waitForConnected(Remaining(deadline)))
        return false;
    bReached = true;
    // Connected: the running program answers as soon as it can; one
    // request only, so that it shows its panel once.
    socket.write(kShowRequest);
    socket.waitForBytesWritten(Remaining(deadline));
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < kMaxLine && socket.waitForReadyRead(Remaining(deadline)))
        reply += socket.read(kMaxLine);
    return reply == kShownReply;
#else
    sockaddr_un address;
    if (!Address(SocketPath(m_strServerName), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int nConnected;
    do
        nConnected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (nConnected != 0 && errno == EINTR);
    bool bShown = false;
    if (nConnected == 0) {
        bReached = true;
        // One request only, so that the running program shows its panel once.
        bShown = Send(fd, kShowRequest) && ReadLine(fd, deadline) == kShownReply;
    }
    ::close(fd);
    return bShown;
#endif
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
            RemoveStaleServer();
            Listen();
            return Claim::First;
        }
        const bool bHeld = m_lock.error() == QLockFile::LockFailedError;
        bool bReached = false;
        if (AskToShow(deadline, bReached)) {
            qCInfo(lcInstance) << "handed over to the program running with" << m_strGrammarFile;
            return Claim::HandedOver;
        }
        if (bReached && bHeld)
            return Claim::Unreachable;
        if (!bHeld) {
            // No lock can be had here (a state folder that takes no file) and
            // nobody answers: the lock never keeps a start from running.
            qCInfo(lcInstance) << "no lock in" << m_strLockFile << "for" << m_strGrammarFile;
            RemoveStaleServer();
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
#ifdef Q_OS_WIN
    // Only this user may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_strServerName))
        qCInfo(lcInstance) << "listening as" << m_strServerName << "for" << m_strGrammarFile;
    else
        qCInfo(lcInstance) << "cannot listen as" << m_strServerName << ":" << m_server.errorString();
#else
    m_strSocketPath = SocketPath(m_strServerName);
    sockaddr_un address;
    const int fd = Address(m_strSocketPath, address)
        ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)
        : -1;
    const bool bBound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Only this user may connect (a process-wide umask would touch other
    // threads' files; what another user could ask is only to show the panel).
    if (!bBound || ::chmod(QFile::encodeName(m_strSocketPath).constData(), 0600) != 0
        || ::listen(fd, 8) != 0) {
        qCInfo(lcInstance) << "cannot listen as" << m_strServerName << ":" << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        if (bBound)
            QFile::remove(m_strSocketPath);
        return;
    }
    m_nServer = fd;
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CProgramInstance::TakeConnections);
    qCInfo(lcInstance) << "listening as" << m_strServerName << "for" << m_strGrammarFile;
#endif
}

#ifndef Q_OS_WIN
void CProgramInstance::TakeConnections()
{
    for (;;) {
        const int fd = ::accept4(m_nServer, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // A start asks at once; one that says nothing within a second is not ours.
        const QByteArray line = ReadLine(fd, QDeadlineTimer(1000));
        if (line == kShowRequest) {
            qCInfo(lcInstance) << "a second start on" << m_strGrammarFile << "asks for the study panel";
            emit ShowRequested();
            Send(fd, kShownReply);
        }
        ::close(fd);
    }
}
#endif

#ifdef Q_OS_WIN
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
#endif

QString CProgramInstance::AlreadyRunningMessage() const
{
    return QStringLiteral("Zettelkram is already running with %1.")
        .arg(QDir::toNativeSeparators(QFileInfo(m_strGrammarFile).absoluteFilePath()));
}
