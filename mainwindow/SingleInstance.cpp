/*
 * Keeps to one running copy per user with a lock file and a local socket. Claim tries the lock
 * without waiting. The holder starts a QLocalServer that only its user may reach. Any other copy
 * connects, writes kActivateRequest and reports whether the write went out. For each connection
 * the server checks the peer's uid and reads at most one byte past the request length. It then
 * drops the connection and calls the activate handler only on an exact match.
 */
#include "SingleInstance.h"

#include "StringTable.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

using namespace std::chrono_literals;

constexpr const char* kLockName = "/kelmcom.lock";
constexpr const char* kSocketName = "/kelmcom.socket";
// The request's length without its terminating null, which is never sent.
constexpr qsizetype kRequestLength = sizeof(kActivateRequest) - 1;
// The running copy may hold the lock a moment before it listens.
constexpr int kConnectAttempts = 10;
constexpr int kConnectWaitMs = 100;
constexpr int kWriteWaitMs = 1000;
// A peer that does not complete its request in this time is dropped.
constexpr auto kRequestTimeout = 2000ms;

// TRUE when the peer of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
    // SO_PEERCRED gives the credentials of the process at the other end of a Unix socket. If the
    // query fails, the peer is refused.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0)
        return false;
    return credentials.uid == getuid();
}

QWidget* VisibleTopLevel(const char* title) {
    const QString wanted = QString::fromUtf8(title);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == wanted)
            return widget;
    }
    return nullptr;
}

void ToFront(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

CSingleInstance::CSingleInstance(const QString& folder)
    : m_socketPath(folder + kSocketName), m_lock(folder + kLockName) {
    m_lock.setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

BOOL CSingleInstance::Claim() {
    // A timeout of 0 makes tryLock return at once instead of waiting for the other copy.
    if (m_lock.tryLock(0)) {
        Listen();
        return TRUE;
    }
    // LockFailedError means another process holds the lock. Any other error lets this copy run
    // with no guard and without serving later copies.
    if (m_lock.error() != QLockFile::LockFailedError)
        return TRUE; // the lock cannot be used at all: run without the check
    // If the running copy cannot be reached, this copy runs as well, though it neither holds the
    // lock nor listens.
    return AskRunningCopy() ? FALSE : TRUE;
}

BOOL CSingleInstance::AskRunningCopy() {
    QLocalSocket socket;
    // Up to 10 attempts, each waiting 100 ms to connect and sleeping 100 ms after a failure, about
    // 2 s in all.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(kConnectWaitMs))
            break;
        QThread::msleep(kConnectWaitMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return FALSE;
    // TRUE means only that the request was written within 1 s, not that the other copy acted on
    // it.
    socket.write(kActivateRequest, kRequestLength);
    const bool written = socket.waitForBytesWritten(kWriteWaitMs);
    socket.disconnectFromServer();
    return written ? TRUE : FALSE;
}

void CSingleInstance::Listen() {
    // Clears a socket file left by a copy that ended without removing it; this runs only after the
    // lock is held.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    m_server->listen(m_socketPath);
}

void CSingleInstance::OnNewConnection() {
    // Drains every pending connection. Each socket deletes itself once disconnected, refused ones
    // included, since abort disconnects it.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // The timer's context is the socket, so the timer goes away with it if the socket is
        // deleted first.
        QTimer::singleShot(kRequestTimeout, socket, [socket] { socket->abort(); });
        // Called at once because the request may already have arrived together with the
        // connection.
        OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket) {
    // Waits for further readyRead signals until the whole request is there.
    if (socket->bytesAvailable() < kRequestLength)
        return;
    // Reading one byte past the request makes a longer message fail the comparison when its extra
    // byte has already arrived.
    const QByteArray request = socket->read(kRequestLength + 1);
    socket->abort();
    if (request == QByteArray(kActivateRequest, kRequestLength) && m_activate)
        m_activate();
}

// Windows are found by their visible title in the current built-in texts, so a hidden window is
// never chosen.
void BringProgramWindowToFront() {
    QWidget* window = VisibleTopLevel(BuiltInText(kTextAboutCaption));
    if (window == nullptr)
        window = VisibleTopLevel(BuiltInText(kTextMainWindowTitle));
    if (window == nullptr)
        return;
    ToFront(window);
    QWidget* popup = QApplication::activeModalWidget();
    // A modal popup is raised after its owner, so it ends up above it.
    if (popup != nullptr && popup != window)
        ToFront(popup);
}
