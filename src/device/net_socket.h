#pragma once
// Plain stream sockets for the virtual link, the same on POSIX and on Windows
// (Winsock): one handle type, non-blocking sockets that are not inherited by
// child processes, poll(), error codes and their texts.
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace dalvo::net {

#if defined(Q_OS_WIN)
using Socket = SOCKET;
using PollFd = WSAPOLLFD;
#else
using Socket = int;
using PollFd = pollfd;
#endif
// INVALID_SOCKET is ~0 on Windows; -1 elsewhere.
inline constexpr Socket kNoSocket = static_cast<Socket>(-1);

// Makes the socket library usable for the life of the process (Winsock needs
// it once before any socket call); false when it cannot be. Safe to call from
// any thread, any number of times.
bool Startup();

// The error of the last socket call on this thread (errno, WSAGetLastError()).
int LastError();
bool WouldBlock(int error);    // a non-blocking call that has nothing to do now
bool InProgress(int error);    // a non-blocking connect that goes on
bool Interrupted(int error);
bool Refused(int error);       // nothing listens at the address
int TimedOutError();
int ClosedError();             // what a send on a closed connection gives
// The system's text for a socket error code.
QString ErrorText(int error);
// The text of a getaddrinfo() result.
QString AddressErrorText(int gaiResult);

// A non-blocking socket that child processes do not inherit; kNoSocket on
// failure (LastError() says why).
Socket Open(int family, int type, int protocol);
void Close(Socket s);
// The outcome of a non-blocking connect once the socket is writable (SO_ERROR).
int PendingError(Socket s);
void SetNoDelay(Socket s);

// send/recv without blocking and without a signal on a closed connection:
// bytes moved, or -1 (LastError() says why); recv gives 0 at the end.
std::ptrdiff_t Send(Socket s, const void* data, std::size_t size);
std::ptrdiff_t Recv(Socket s, void* data, std::size_t size);

// poll(): the number of entries with events, 0 on time-out, -1 on error.
int Poll(PollFd* fds, std::size_t count, int timeoutMs);

// Wakes a thread that waits in Poll() from another thread: Poll its socket()
// for POLLIN. A connected UDP socket on the loopback interface sending to
// itself, as pipes cannot be polled on Windows.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  bool valid() const { return socket_ != kNoSocket; }
  Socket socket() const { return socket_; }
  void Wake();
  void Drain();

 private:
  Socket socket_ = kNoSocket;
};

}  // namespace dalvo::net
