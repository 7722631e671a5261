// The virtual link against the device program: identity, reports in both
// directions, late and short reports, and the device leaving and coming back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "device/frame.h"
#include "device/net_socket.h"
#include "device/transports.h"
#include "device_process.h"

namespace dalvo {
namespace {

using namespace std::chrono_literals;

template <class F>
bool WaitFor(F cond, std::chrono::milliseconds deadline = 10s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// True when nothing listens on the loopback port.
bool ConnectionRefused(quint16 port) {
  if (!net::Startup()) return false;
  const net::Socket s = net::Open(AF_INET, SOCK_STREAM, 0);
  if (s == net::kNoSocket) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int error = 0;
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    error = net::LastError();
    if (net::InProgress(error)) {
      net::PollFd p{s, POLLOUT, 0};
      net::Poll(&p, 1, 2000);
      error = net::PendingError(s);
    }
  }
  net::Close(s);
  return net::Refused(error);
}

// The link connects on its own thread: true once its first search has found
// the device.
bool Reached(HidTransport& t) {
  return WaitFor([&] { return !t.firstSearchPending() && t.Enumerate().size() == 1; });
}

class VirtualLink : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = static_cast<quint16>(device_.Start(DALVO_VIRTUAL_DEVICE));
    ASSERT_NE(port_, 0);
    path_ = TcpDevicePath("127.0.0.1", port_);
  }
  void Console(const char* line) { ASSERT_EQ(device_.Console(line), "ok") << line; }
  static Report Frame(uint8_t code) {
    Report r{};
    BuildFrameInto(r, code, 0, nullptr);
    return r;
  }

  test::DeviceProcess device_;
  quint16 port_ = 0;
  QString path_;
};

TEST_F(VirtualLink, ListsTheDeviceAndExchangesReports) {
  auto t = MakeTcpTransport("127.0.0.1", port_);
  ASSERT_TRUE(Reached(*t));
  const auto list = t->Enumerate();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, path_);
  EXPECT_EQ(list[0].vendorId, 0x28E9);
  EXPECT_EQ(list[0].productId, 0x1681);
  EXPECT_EQ(list[0].version, 0x0105);
  EXPECT_EQ(list[0].product, "LumKey-SerTonReg");
  EXPECT_EQ(list[0].manufacturer, "Dalvo Lighting Co., Ltd");
  EXPECT_TRUE(t->reportsPresence());

  EXPECT_FALSE(t->Write(Frame(CMD_READ_MODE).data(), 200));   // not open yet
  EXPECT_FALSE(t->Open("tcp:127.0.0.1:1"));
  ASSERT_TRUE(t->Open(path_));
  ASSERT_TRUE(t->Write(Frame(CMD_READ_MODE).data(), 200));
  Report in{};
  ASSERT_EQ(t->Read(in.data(), 2000), kReportSize);
  EXPECT_EQ(in[1], 0xE5);
  EXPECT_EQ(in[3], 16);
  EXPECT_TRUE(FrameChecksumOk(in));
}

TEST_F(VirtualLink, LateReportGoesToTheNextReadAndShortReportsKeepTheirLength) {
  auto t = MakeTcpTransport("127.0.0.1", port_);
  ASSERT_TRUE(Reached(*t));
  ASSERT_TRUE(t->Open(path_));
  Console("late 300");
  ASSERT_TRUE(t->Write(Frame(CMD_READ_MODE).data(), 200));
  Report in{};
  EXPECT_EQ(t->Read(in.data(), 20), 0);            // timed out, not cancelled
  ASSERT_EQ(t->Read(in.data(), 5000), kReportSize);  // the late answer arrives here
  EXPECT_EQ(in[1], 0xE5);

  Console("short 12");
  ASSERT_TRUE(t->Write(Frame(CMD_READ_ID).data(), 200));
  EXPECT_EQ(t->Read(in.data(), 5000), 12);

  // An empty message is a report of no bytes; the stream goes on after it.
  Console("short 0");
  ASSERT_TRUE(t->Write(Frame(CMD_READ_ID).data(), 200));
  EXPECT_EQ(t->Read(in.data(), 5000), 0);
  ASSERT_TRUE(t->Write(Frame(CMD_READ_MODE).data(), 200));
  ASSERT_EQ(t->Read(in.data(), 5000), kReportSize);
  EXPECT_EQ(in[1], 0xE5);
}

TEST_F(VirtualLink, DeviceLeavingAndComingBackIsReported) {
  auto t = MakeTcpTransport("127.0.0.1", port_);
  ASSERT_TRUE(Reached(*t));   // its arrival is told before the first search ends
  std::mutex mu;
  std::vector<std::pair<QString, bool>> events;
  t->SetPresenceCallback([&](const QString& path, bool arrived) {
    std::lock_guard lock(mu);
    events.emplace_back(path, arrived);
  });
  auto count = [&] {
    std::lock_guard lock(mu);
    return events.size();
  };
  ASSERT_TRUE(t->Open(path_));
  // The device answers, then leaves before the answer is read (a device that
  // restarts right after answering "Reset Device"): the answer is still read.
  ASSERT_TRUE(t->Write(Frame(CMD_READ_MODE).data(), 200));
  std::this_thread::sleep_for(200ms);
  Console("unplug");
  ASSERT_TRUE(WaitFor([&] { return count() == 1; }));
  EXPECT_TRUE(t->Enumerate().empty());
  EXPECT_FALSE(t->IsOpen());
  Report in{};
  ASSERT_EQ(t->Read(in.data(), 10), kReportSize);
  EXPECT_EQ(in[1], 0xE5);
  EXPECT_FALSE(t->Write(Frame(CMD_READ_MODE).data(), 200));
  EXPECT_EQ(t->Read(in.data(), 10), 0);   // nothing more

  Console("replug");
  ASSERT_TRUE(WaitFor([&] { return count() == 2; }));   // reconnects every 250 ms
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(events[0], std::make_pair(path_, false));
    EXPECT_EQ(events[1], std::make_pair(path_, true));
  }
  ASSERT_EQ(t->Enumerate().size(), 1u);
  ASSERT_TRUE(t->Open(path_));
  ASSERT_TRUE(t->Write(Frame(CMD_READ_MODE).data(), 200));
  EXPECT_EQ(t->Read(in.data(), 5000), kReportSize);
  t->SetPresenceCallback({});
}

// An address where nothing listens: the first search ends with the reason,
// told once, also to a callback set after it; reaching the device later is
// told with an empty reason.
TEST_F(VirtualLink, UnreachableAddressIsReportedWithItsReason) {
  Console("unplug");   // the device program stops listening
  ASSERT_TRUE(WaitFor([&] { return ConnectionRefused(port_); }));
  auto t = MakeTcpTransport("127.0.0.1", port_);
  ASSERT_TRUE(WaitFor([&] { return !t->firstSearchPending(); }));
  EXPECT_TRUE(t->Enumerate().empty());
  std::mutex mu;
  std::vector<std::pair<QString, QString>> reports;
  t->SetReachCallback([&](const QString& path, const QString& problem) {
    std::lock_guard lock(mu);
    reports.emplace_back(path, problem);
  });
  auto count = [&] {
    std::lock_guard lock(mu);
    return reports.size();
  };
  ASSERT_TRUE(WaitFor([&] { return count() >= 1; }));
  std::this_thread::sleep_for(600ms);   // two more attempts, same reason: not told again
  {
    std::lock_guard lock(mu);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, path_);
    EXPECT_FALSE(reports[0].second.isEmpty());
  }
  Console("replug");
  ASSERT_TRUE(WaitFor([&] { return count() == 2; }));
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(reports[1], std::make_pair(path_, QString()));
  }
  EXPECT_EQ(t->Enumerate().size(), 1u);
  t->SetReachCallback({});
}

// A device of another make that speaks the link: it sends the identity line
// it is given to every tool that connects, then holds the connection.
class IdentityServer {
 public:
  explicit IdentityServer(QByteArray line) : line_(std::move(line)) {
    net::Startup();
    listener_ = net::Open(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (listener_ == net::kNoSocket || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        net::PollFd p{listener_, POLLIN, 0};
        if (net::Poll(&p, 1, 20) <= 0) continue;
        const net::Socket c = ::accept(listener_, nullptr, nullptr);
        if (c == net::kNoSocket) continue;
        net::Send(c, line_.constData(), static_cast<std::size_t>(line_.size()));
        connections_.fetch_add(1);
        open_.push_back(c);
      }
    });
  }
  ~IdentityServer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    for (net::Socket c : open_) net::Close(c);
    net::Close(listener_);
  }
  quint16 port() const { return port_; }
  int connections() const { return connections_.load(); }

 private:
  QByteArray line_;
  net::Socket listener_ = net::kNoSocket;
  quint16 port_ = 0;
  std::vector<net::Socket> open_;   // the accepting thread's
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// An identity whose keys are missing or of the wrong kind is refused, naming
// the key, and the link tries again; a whole one is taken.
TEST(VirtualLinkIdentity, KeysOfTheWrongKindAreRefusedByName) {
  const QByteArray good =
      R"("vendorId":10473,"productId":5761,"version":261,"product":"Lum-Ser","serial":"7","manufacturer":"M")";
  struct Case {
    QByteArray line;
    const char* problem;   // nullptr: taken
  };
  const Case cases[] = {
      {"{" + good + "}\n", nullptr},
      {"not json\n", "its identity line is not valid"},
      {R"({"vendorId":10473,"productId":5761,"version":-1,"product":"Lum-Ser","serial":"7","manufacturer":"M"})" "\n",
       R"(its identity line is not valid ("version" is not a whole number from 0 to 65535))"},
      {R"({"vendorId":10473,"productId":5761,"version":1.5,"product":"Lum-Ser","serial":"7","manufacturer":"M"})" "\n",
       R"(its identity line is not valid ("version" is not a whole number from 0 to 65535))"},
      {R"({"vendorId":"10473","productId":5761,"version":1,"product":"Lum-Ser","serial":"7","manufacturer":"M"})" "\n",
       R"(its identity line is not valid ("vendorId" is not a whole number from 0 to 65535))"},
      {R"({"vendorId":10473,"productId":65536,"version":1,"product":"Lum-Ser","serial":"7","manufacturer":"M"})" "\n",
       R"(its identity line is not valid ("productId" is not a whole number from 0 to 65535))"},
      {R"({"vendorId":10473,"productId":5761,"version":1,"product":"Lum-Ser","serial":7,"manufacturer":"M"})" "\n",
       R"(its identity line is not valid ("serial" is not a text))"},
      {R"({"vendorId":10473,"productId":5761,"version":1,"product":null,"serial":"7","manufacturer":"M"})" "\n",
       R"(its identity line is not valid ("product" is not a text))"},
      {R"({"vendorId":10473,"productId":5761,"version":1,"product":"Lum-Ser","serial":"7"})" "\n",
       R"(its identity line is not valid ("manufacturer" is not a text))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    IdentityServer server(c.line);
    ASSERT_NE(server.port(), 0);
    auto t = MakeTcpTransport("127.0.0.1", server.port());
    std::mutex mu;
    QString problem;
    t->SetReachCallback([&](const QString&, const QString& p) {
      std::lock_guard lock(mu);
      problem = p;
    });
    ASSERT_TRUE(WaitFor([&] { return !t->firstSearchPending(); }));
    if (!c.problem) {
      ASSERT_EQ(t->Enumerate().size(), 1u);
      EXPECT_EQ(t->Enumerate()[0].version, 261);
      EXPECT_EQ(t->Enumerate()[0].serialNumber, "7");
    } else {
      EXPECT_TRUE(t->Enumerate().empty());
      std::lock_guard lock(mu);
      EXPECT_EQ(problem, QString::fromUtf8(c.problem));
    }
    if (c.problem) {
      EXPECT_TRUE(WaitFor([&] { return server.connections() >= 2; }));   // and tries again
    }
    t->SetReachCallback({});
  }
}

TEST(TransportOption, NamesUsbOrTheVirtualLink) {
  QString error;
  EXPECT_NE(MakeTransportFromOption("", &error), nullptr);
  for (const char* bad : {"usb", "tcp:", "tcp:host", "tcp:host:0", "tcp:host:70000", "tcp::x", "tcp:host:+80",
                          "tcp:host: 80 ", "tcp:host:80 ", "tcp:host:-1", "tcp:host:0x50", "tcp:[::1]", "tcp:[::1:80",
                          "tcp:[::1]x:80", "tcp:[]:80", "tcp::80"}) {
    error.clear();
    EXPECT_EQ(MakeTransportFromOption(bad, &error), nullptr) << bad;
    EXPECT_FALSE(error.isEmpty()) << bad;
  }
  // An IPv6 address is written in brackets, as the device program prints it.
  EXPECT_EQ(TcpDevicePath("::1", 80), "tcp:[::1]:80");
  EXPECT_EQ(TcpDevicePath("127.0.0.1", 80), "tcp:127.0.0.1:80");
}

}  // namespace
}  // namespace dalvo
