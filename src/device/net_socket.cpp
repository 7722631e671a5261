/*
 * Wraps the socket calls the virtual link uses so that the same code runs on Winsock and on POSIX:
 * each platform branch gives startup, error tests, non-blocking opening, send, receive and poll
 * with one signature. Callers read LastError() right after a failed call, so Open sets the error
 * code again after closing the socket. Waker is built on these calls: it binds a loopback UDP
 * socket to a free port and connects it to its own address. Each Wake then sends a byte, which
 * makes Poll report POLLIN on that socket until Drain empties it.
 */
#include "device/net_socket.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#if defined(Q_OS_WIN)
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <unistd.h>
#endif

namespace dalvo::net {

namespace {
// One call moves at most this many bytes (Winsock takes an int).
std::size_t Clamp(std::size_t size) { return std::min<std::size_t>(size, INT_MAX); }
}  // namespace

#if defined(Q_OS_WIN)

bool Startup() {
  static std::once_flag once;
  static bool ok = false;
  // call_once makes callers that race on the first use run WSAStartup once, and every caller gets
  // the same result.
  std::call_once(once, [] {
    WSADATA data;
    ok = WSAStartup(MAKEWORD(2, 2), &data) == 0;   // kept until the process ends
  });
  return ok;
}

int LastError() { return WSAGetLastError(); }
bool WouldBlock(int error) { return error == WSAEWOULDBLOCK; }
bool InProgress(int error) { return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS; }
bool Interrupted(int error) { return error == WSAEINTR; }
bool Refused(int error) { return error == WSAECONNREFUSED; }
int TimedOutError() { return WSAETIMEDOUT; }
int ClosedError() { return WSAECONNRESET; }
// getaddrinfo() gives Winsock error codes.
QString AddressErrorText(int gaiResult) { return ErrorText(gaiResult); }

Socket Open(int family, int type, int protocol) {
  const Socket s = WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == kNoSocket) return s;
  u_long nonBlocking = 1;
  // The error of ioctlsocket is saved and set again after closesocket, which could overwrite it,
  // so the caller's LastError() still says why Open failed.
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    const int error = LastError();
    closesocket(s);
    WSASetLastError(error);
    return kNoSocket;
  }
  return s;
}

void Close(Socket s) {
  if (s != kNoSocket) closesocket(s);
}

int PendingError(Socket s) {
  int error = 0;
  int len = sizeof error;
  // SO_ERROR holds the outcome of a non-blocking connect. When the query itself fails, that
  // failure's code is returned in its place.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0) return LastError();
  return error;
}

void SetNoDelay(Socket s) {
  const BOOL one = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

std::ptrdiff_t Send(Socket s, const void* data, std::size_t size) {
  return ::send(s, static_cast<const char*>(data), static_cast<int>(Clamp(size)), 0);
}

std::ptrdiff_t Recv(Socket s, void* data, std::size_t size) {
  return ::recv(s, static_cast<char*>(data), static_cast<int>(Clamp(size)), 0);
}

int Poll(PollFd* fds, std::size_t count, int timeoutMs) {
  return WSAPoll(fds, static_cast<ULONG>(count), timeoutMs);
}

#else

bool Startup() { return true; }
int LastError() { return errno; }
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool InProgress(int error) { return error == EINPROGRESS; }
bool Interrupted(int error) { return error == EINTR; }
bool Refused(int error) { return error == ECONNREFUSED; }
int TimedOutError() { return ETIMEDOUT; }
int ClosedError() { return EPIPE; }
QString AddressErrorText(int gaiResult) { return QString::fromLocal8Bit(::gai_strerror(gaiResult)); }

Socket Open(int family, int type, int protocol) {
#if defined(SOCK_CLOEXEC)
  // SOCK_CLOEXEC sets close-on-exec as the socket is made; the other branch sets it with fcntl
  // afterwards.
  const Socket s = ::socket(family, type | SOCK_CLOEXEC, protocol);
#else
  const Socket s = ::socket(family, type, protocol);
  if (s >= 0) ::fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
  if (s < 0) return kNoSocket;
  // The existing status flags are kept and O_NONBLOCK is added; errno is saved across close for
  // the same reason as on Windows.
  if (::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(s);
    errno = error;
    return kNoSocket;
  }
  return s;
}

void Close(Socket s) {
  if (s != kNoSocket) ::close(s);
}

int PendingError(Socket s) {
  int error = 0;
  socklen_t len = sizeof error;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
  return error;
}

void SetNoDelay(Socket s) {
  const int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::ptrdiff_t Send(Socket s, const void* data, std::size_t size) {
#if defined(MSG_NOSIGNAL)
  // MSG_NOSIGNAL makes a send on a closed connection give EPIPE instead of raising SIGPIPE, and
  // MSG_DONTWAIT keeps the call from blocking.
  return ::send(s, data, Clamp(size), MSG_NOSIGNAL | MSG_DONTWAIT);
#else
  return ::send(s, data, Clamp(size), MSG_DONTWAIT);
#endif
}

std::ptrdiff_t Recv(Socket s, void* data, std::size_t size) { return ::recv(s, data, Clamp(size), 0); }

int Poll(PollFd* fds, std::size_t count, int timeoutMs) {
  return ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
}

#endif

QString ErrorText(int error) { return qt_error_string(error); }

Waker::Waker() {
  if (!Startup()) return;
  socket_ = Open(AF_INET, SOCK_DGRAM, 0);
  if (socket_ == kNoSocket) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port. getsockname then reads that port back into address,
  // so connect aims the socket at its own address.
  address.sin_port = 0;
  socklen_t len = sizeof address;
  const bool ok = ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &len) == 0 &&
                  ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!ok) {
    Close(socket_);
    socket_ = kNoSocket;
  }
}

Waker::~Waker() { Close(socket_); }

void Waker::Wake() {
  const char c = 1;
  if (socket_ != kNoSocket) Send(socket_, &c, 1);   // when the queue is full a wake is pending anyway
}

void Waker::Drain() {
  char buffer[64];
  if (socket_ == kNoSocket) return;
  // Reads until the non-blocking socket has nothing left and Recv gives -1, so a later Poll does
  // not report POLLIN for wakes already handled.
  while (Recv(socket_, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace dalvo::net
