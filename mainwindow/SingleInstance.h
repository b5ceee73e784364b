#pragma once
// Only one copy of the program runs for a user. The first copy holds a lock file and listens on a
// local socket that only its user may reach; a later copy asks it through the socket to come to the
// front, and ends.
#include "WinTypes.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// The one request a copy accepts on its socket.
inline constexpr char kActivateRequest[] = "kelmcom: activate\n";

class CSingleInstance : public QObject {
    Q_OBJECT
  public:
    // folder holds the lock file and the socket (the user's runtime folder in the program).
    explicit CSingleInstance(const QString& folder);
    ~CSingleInstance() override;

    // TRUE when no other copy runs; this copy then serves later copies. FALSE after asking the
    // running copy to come to the front.
    BOOL Claim();
    // What a valid request from a later copy does.
    void SetActivateHandler(std::function<void()> handler) { m_activate = std::move(handler); }

    static QString DefaultFolder();

  private:
    BOOL AskRunningCopy();
    void Listen();
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_activate;
};

// Brings the About box (while it shows as splash) or else the main window to the front, restores it
// when minimised, and brings its active popup up as well.
void BringProgramWindowToFront();
