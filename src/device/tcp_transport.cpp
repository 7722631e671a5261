// The virtual link: an emulated device reached over TCP.
//
// On connecting, the device sends one UTF-8 JSON line with its identity
// (vendorId, productId, version, product, serial, manufacturer). Then both sides
// send reports as messages: one byte n (0..65), then n bytes. The connection
// standing is the device's presence.
//
// A reader thread owns the connection: it connects (the first time as soon as
// it starts, then again every 250 ms while the device is away), reads the
// identity and queues the reports that arrive. Write sends from the caller's
// thread under a lock; Read takes the next queued report.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <optional>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "device/frame.h"
#include "device/net_socket.h"
#include "device/transports.h"

namespace dalvo {

QString TcpDevicePath(const QString& host, quint16 port) {
  if (host.contains(QLatin1Char(':'))) return QStringLiteral("tcp:[%1]:%2").arg(host).arg(port);
  return QStringLiteral("tcp:%1:%2").arg(host).arg(port);
}

namespace {

constexpr int kReconnectMs = 250;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kIdentityTimeoutMs = 2000;
constexpr std::size_t kMaxQueuedReports = 4096;   // a device that floods us loses the oldest

using Clock = std::chrono::steady_clock;
using net::kNoSocket;
using net::Socket;

// Reads the identity line into info. A line that is not a JSON object, or a
// key that is missing or of the wrong kind (the ids and the version word are
// whole numbers from 0 to 65535, the rest texts), is refused: *problem names
// the key.
bool ParseIdentity(const QByteArray& line, HidInterfaceInfo* info, QString* problem) {
  const QString invalid = QCoreApplication::translate("Device", "its identity line is not valid");
  const QJsonDocument doc = QJsonDocument::fromJson(line);
  if (!doc.isObject()) {
    *problem = invalid;
    return false;
  }
  const QJsonObject o = doc.object();
  const auto word = [&](const char* key, uint16_t* out) {
    const QJsonValue v = o.value(QLatin1String(key));
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > 0xFFFF || d != static_cast<double>(static_cast<int>(d))) {
      *problem = QCoreApplication::translate("Device", "%1 (\"%2\" is not a whole number from 0 to 65535)")
                     .arg(invalid, QLatin1String(key));
      return false;
    }
    *out = static_cast<uint16_t>(d);
    return true;
  };
  const auto text = [&](const char* key, QString* out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) {
      *problem = QCoreApplication::translate("Device", "%1 (\"%2\" is not a text)").arg(invalid, QLatin1String(key));
      return false;
    }
    *out = v.toString();
    return true;
  };
  return word("vendorId", &info->vendorId) && word("productId", &info->productId) && word("version", &info->version) &&
         text("product", &info->product) && text("serial", &info->serialNumber) &&
         text("manufacturer", &info->manufacturer);
}

class TcpTransport : public HidTransport {
 public:
  TcpTransport(QString host, quint16 port) : host_(std::move(host)), port_(port), path_(TcpDevicePath(host_, port_)) {
    // Every attempt, the first too, is made on the reader thread: a device that
    // is slow to say who it is does not hold up whoever makes the link.
    thread_ = std::thread([this] { Run(); });
  }

  ~TcpTransport() override {
    stop_.store(true);
    Poke();
    if (thread_.joinable()) thread_.join();
    Disconnect(false);
  }

  std::vector<HidInterfaceInfo> Enumerate() override {
    std::lock_guard lock(mu_);
    if (!connected_) return {};
    return {info_};
  }

  bool Open(const QString& path) override {
    std::lock_guard lock(mu_);
    open_ = connected_ && path.compare(path_, Qt::CaseInsensitive) == 0;
    openedConnection_ = connection_;
    queue_.clear();   // a new opening sees only reports that arrive from now on
    cv_.notify_all();
    return open_;
  }

  void Close() override {
    std::lock_guard lock(mu_);
    open_ = false;
    queue_.clear();
    cv_.notify_all();
  }

  bool IsOpen() const override {
    std::lock_guard lock(mu_);
    return LiveLocked();
  }

  bool Write(const uint8_t* report, int timeoutMs) override {
    std::lock_guard writeLock(writeMu_);
    Socket fd = kNoSocket;
    {
      std::lock_guard lock(mu_);
      if (!LiveLocked()) return false;
      fd = fd_;
    }
    uint8_t message[1 + kReportSize];
    message[0] = kReportSize;
    std::memcpy(message + 1, report, kReportSize);
    // The reader thread closes the socket only under writeMu_, so fd stays ours.
    return SendAll(fd, message, sizeof message, timeoutMs);
  }

  int Read(uint8_t* report, int timeoutMs) override {
    std::unique_lock lock(mu_);
    const uint64_t wake = wakeGeneration_;
    // Reports that arrived before the device closed the connection are still
    // read: a device that answers and then restarts has answered.
    cv_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                 [&] { return !LiveLocked() || !queue_.empty() || wakeGeneration_ != wake; });
    if (!open_ || queue_.empty()) return 0;
    std::vector<uint8_t> m = std::move(queue_.front());
    queue_.pop_front();
    if (!m.empty()) std::memcpy(report, m.data(), m.size());   // an empty message is a report of 0 bytes
    return static_cast<int>(m.size());
  }

  void Wake() override {
    std::lock_guard lock(mu_);
    ++wakeGeneration_;
    cv_.notify_all();
  }

  void SetPresenceCallback(PresenceCallback callback) override {
    std::lock_guard lock(callbackMu_);
    presence_ = std::move(callback);
  }
  bool reportsPresence() const override { return true; }

  void SetReachCallback(ReachCallback callback) override {
    std::lock_guard lock(callbackMu_);
    reach_ = std::move(callback);
    // A problem found before anyone listened is told at once.
    if (reach_ && !lastProblem_.isEmpty()) reach_(path_, lastProblem_);
  }
  bool firstSearchPending() const override { return !firstSearchDone_.load(); }

 private:
  void Poke() { waker_.Wake(); }

  // Without a waker (it could not be made) nobody can wake a wait: waits then
  // end at least this often, so that a stop is seen.
  int WakeBound(int timeoutMs) const {
    constexpr int kPollMs = 100;
    if (waker_.valid()) return timeoutMs;
    return timeoutMs < 0 ? kPollMs : std::min(timeoutMs, kPollMs);
  }

  // Waits for fd (events) or a wake; returns the fd's revents, 0 on time-out
  // or wake.
  int WaitFd(Socket fd, short events, int timeoutMs) {
    net::PollFd fds[2] = {{waker_.socket(), POLLIN, 0}, {fd, events, 0}};
    // The waker first: a waker that could not be made is left out.
    net::PollFd* first = waker_.valid() ? fds : fds + 1;
    const std::size_t count = static_cast<std::size_t>(fds + 2 - first);
    const int n = net::Poll(first, count, WakeBound(timeoutMs));
    if (n <= 0) return 0;
    if (fds[0].revents & POLLIN) waker_.Drain();
    return fds[1].revents;
  }

  void SleepInterruptible(int ms) {
    if (!waker_.valid()) {
      const auto end = Clock::now() + std::chrono::milliseconds(ms);
      while (!stop_.load() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(WakeBound(ms)));
      return;
    }
    net::PollFd p{waker_.socket(), POLLIN, 0};
    if (net::Poll(&p, 1, ms) > 0) waker_.Drain();
  }

  static bool SendAll(Socket fd, const uint8_t* data, std::size_t size, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < size) {
      const std::ptrdiff_t n = net::Send(fd, data + done, size - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0) {
        const int error = net::LastError();
        if (!net::WouldBlock(error) && !net::Interrupted(error)) return false;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      net::PollFd p{fd, POLLOUT, 0};
      net::Poll(&p, 1, static_cast<int>(left));
    }
    return true;
  }

  // One connection attempt: connect, then read the identity line. On failure
  // *problem says why.
  bool TryConnect(QString* problem) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const QByteArray host = host_.toUtf8();
    const QByteArray port = QByteArray::number(port_);
    if (!net::Startup()) {
      *problem = net::ErrorText(net::LastError());
      return false;
    }
    const int gai = ::getaddrinfo(host.constData(), port.constData(), &hints, &res);
    if (gai != 0 || res == nullptr) {
      *problem = net::AddressErrorText(gai);
      return false;
    }
    Socket fd = kNoSocket;
    int connectError = net::TimedOutError();
    for (addrinfo* a = res; a != nullptr && fd == kNoSocket; a = a->ai_next) {
      fd = net::Open(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (fd == kNoSocket) {
        connectError = net::LastError();
        continue;
      }
      int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
      if (rc != 0) connectError = net::LastError();
      if (rc != 0 && net::InProgress(connectError)) {
        connectError = net::TimedOutError();
        // A refused connection shows as an error event on some systems (Windows).
        if (WaitFd(fd, POLLOUT, kConnectTimeoutMs) != 0) {
          const int err = net::PendingError(fd);
          rc = err == 0 ? 0 : -1;
          if (err != 0) connectError = err;
        }
      }
      if (rc != 0) {
        net::Close(fd);
        fd = kNoSocket;
      }
    }
    ::freeaddrinfo(res);
    if (fd == kNoSocket) {
      *problem = net::ErrorText(connectError);
      return false;
    }
    net::SetNoDelay(fd);

    // Identity line.
    std::vector<uint8_t> buffer;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kIdentityTimeoutMs);
    std::size_t newline = std::string::npos;
    while (newline == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || stop_.load() || !(WaitFd(fd, POLLIN, static_cast<int>(left)) & (POLLIN | POLLHUP | POLLERR))) {
        net::Close(fd);
        *problem = QCoreApplication::translate("Device", "it did not say who it is within %1 s")
                       .arg(kIdentityTimeoutMs / 1000);
        return false;
      }
      uint8_t chunk[512];
      const std::ptrdiff_t n = net::Recv(fd, chunk, sizeof chunk);
      if (n <= 0) {
        net::Close(fd);
        *problem = QCoreApplication::translate("Device", "it closed the connection before saying who it is");
        return false;
      }
      buffer.insert(buffer.end(), chunk, chunk + n);
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == '\n') {
          newline = i;
          break;
        }
      }
      if (buffer.size() > 64 * 1024) {
        net::Close(fd);
        *problem = QCoreApplication::translate("Device", "its identity line is not valid");
        return false;
      }
    }
    HidInterfaceInfo info;
    info.path = path_;
    if (!ParseIdentity(QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(newline)),
                       &info, problem)) {
      net::Close(fd);
      return false;
    }

    {
      std::lock_guard lock(mu_);
      fd_ = fd;
      info_ = info;
      connected_ = true;
      ++connection_;   // an opening on an earlier connection is dead
      pending_.assign(buffer.begin() + static_cast<std::ptrdiff_t>(newline) + 1, buffer.end());
      ParseMessagesLocked();
    }
    return true;
  }

  // The opening is on the connection that stands now (caller holds mu_).
  bool LiveLocked() const { return open_ && connected_ && openedConnection_ == connection_; }

  // Splits received bytes into reports (caller holds mu_). Returns false on a
  // message longer than a report, which ends the connection.
  bool ParseMessagesLocked() {
    std::size_t pos = 0;
    while (pos < pending_.size()) {
      const std::size_t n = pending_[pos];
      if (n > static_cast<std::size_t>(kReportSize)) return false;
      if (pending_.size() - pos < 1 + n) break;
      if (LiveLocked()) {
        if (queue_.size() >= kMaxQueuedReports) queue_.pop_front();
        queue_.emplace_back(pending_.begin() + static_cast<std::ptrdiff_t>(pos + 1),
                            pending_.begin() + static_cast<std::ptrdiff_t>(pos + 1 + n));
      }
      pos += 1 + n;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
    cv_.notify_all();
    return true;
  }

  void Disconnect(bool report) {
    bool was = false;
    {
      std::lock_guard writeLock(writeMu_);
      std::lock_guard lock(mu_);
      was = connected_;
      net::Close(fd_);
      fd_ = kNoSocket;
      connected_ = false;
      // The opening stays until it is closed, so that the reports received
      // before the device left can still be read; nothing more is written.
      pending_.clear();
      cv_.notify_all();
    }
    if (was && report) Announce(false);
  }

  void Announce(bool arrived) {
    // Called under the lock, so that a callback being replaced is not running.
    std::lock_guard lock(callbackMu_);
    if (presence_) presence_(path_, arrived);
    firstSearchDone_.store(true);
  }

  // After an attempt: reports a new problem, or that the device is reached
  // after one. Only until the device has been reached once: a device that
  // leaves later is a removal, and waiting for it to come back is silent, as
  // for a USB device. The end of the first search is marked under the same
  // lock as the report, so that whoever sets the callbacks and then finds the
  // search still pending is sure to hear how it ended.
  void ReportReach(const QString& problem) {
    std::lock_guard lock(callbackMu_);
    if (!everReached_ && problem != lastProblem_ && reach_) reach_(path_, problem);
    lastProblem_ = everReached_ ? QString() : problem;
    everReached_ = everReached_ || problem.isEmpty();
    firstSearchDone_.store(true);
  }

  void Run() {
    while (!stop_.load()) {
      Socket fd = kNoSocket;
      {
        std::lock_guard lock(mu_);
        fd = connected_ ? fd_ : kNoSocket;
      }
      if (fd == kNoSocket) {
        QString problem;
        if (TryConnect(&problem)) {
          Announce(true);
          ReportReach(QString());
        } else {
          if (stop_.load()) break;
          ReportReach(problem);
          SleepInterruptible(kReconnectMs);
        }
        continue;
      }
      const int revents = WaitFd(fd, POLLIN, -1);
      if (stop_.load()) break;
      if (revents & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t chunk[4096];
        const std::ptrdiff_t n = net::Recv(fd, chunk, sizeof chunk);
        const int error = n < 0 ? net::LastError() : 0;
        if (n == 0 || (n < 0 && !net::WouldBlock(error) && !net::Interrupted(error))) {
          Disconnect(true);
          continue;
        }
        if (n > 0) {
          bool ok = false;
          {
            std::lock_guard lock(mu_);
            pending_.insert(pending_.end(), chunk, chunk + n);
            ok = ParseMessagesLocked();
          }
          if (!ok) Disconnect(true);
        }
      }
    }
  }

  const QString host_;
  const quint16 port_;
  const QString path_;

  mutable std::mutex mu_;      // connection state, identity, queue
  std::condition_variable cv_;
  std::mutex writeMu_;         // one writer at a time; held while the socket is closed
  std::mutex callbackMu_;       // the callbacks, the last problem, the end of the first search
  PresenceCallback presence_;
  ReachCallback reach_;
  QString lastProblem_;
  bool everReached_ = false;
  std::atomic<bool> firstSearchDone_{false};

  Socket fd_ = kNoSocket;
  bool connected_ = false;
  bool open_ = false;
  uint64_t connection_ = 0;         // counts the connections made
  uint64_t openedConnection_ = 0;   // the connection the opening was made on
  uint64_t wakeGeneration_ = 0;
  HidInterfaceInfo info_;
  std::vector<uint8_t> pending_;
  std::deque<std::vector<uint8_t>> queue_;

  net::Waker waker_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<HidTransport> MakeTcpTransport(const QString& host, quint16 port) {
  return std::make_unique<TcpTransport>(host, port);
}

namespace {

// "1" to "65535" in plain digits.
std::optional<quint16> ParsePort(const QString& text) {
  if (text.isEmpty() || text.size() > 5) return std::nullopt;
  uint value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return static_cast<quint16>(value);
}

// HOST:PORT, [IPV6]:PORT; false when the text is neither.
bool SplitHostPort(const QString& text, QString* host, quint16* port) {
  QString portText;
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 2 || text.mid(close + 1, 1) != QLatin1String(":")) return false;
    *host = text.mid(1, close - 1);
    portText = text.mid(close + 2);
  } else {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return false;
    *host = text.left(colon);
    portText = text.mid(colon + 1);
  }
  const std::optional<quint16> p = ParsePort(portText);
  if (!p) return false;
  *port = *p;
  return true;
}

}  // namespace

std::unique_ptr<HidTransport> MakeTransportFromOption(const QString& deviceOption, QString* error) {
  if (deviceOption.isEmpty()) return MakeHidapiTransport();
  QString host;
  quint16 port = 0;
  if (deviceOption.startsWith(QLatin1String("tcp:")) && SplitHostPort(deviceOption.mid(4), &host, &port)) {
    auto t = MakeTcpTransport(host, port);
    if (!t && error) *error = QStringLiteral("The virtual device link is not available on this platform");
    return t;
  }
  if (error) {
    *error = QStringLiteral("Unknown device \"%1\": use tcp:HOST:PORT for a virtual device (tcp:[ADDRESS]:PORT "
                            "for IPv6), or leave it out for USB")
                 .arg(deviceOption);
  }
  return nullptr;
}

}  // namespace dalvo
