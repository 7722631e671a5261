#pragma once
// Runs the virtual device program for a test: started with fork and exec (which
// ThreadSanitizer follows, unlike a spawn that shares the address space), its
// console on a pipe, its first line ("listening on HOST:PORT") read for the port.
// On Windows, which has no fork, through QProcess.
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

namespace dalvo::test {

class DeviceProcess {
 public:
  DeviceProcess() = default;
  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;
  ~DeviceProcess() { Stop(); }

  // Starts `program --listen 127.0.0.1:0 [extra...]`; returns the port, 0 on failure.
  int Start(const char* program, const std::vector<std::string>& extra = {}) {
    process_.setProgram(QString::fromLocal8Bit(program));
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    for (const std::string& a : extra) arguments << QString::fromStdString(a);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) return 0;
    const std::string first = ReadLine();
    const auto colon = first.rfind(':');
    if (first.rfind("listening on 127.0.0.1:", 0) != 0 || colon == std::string::npos) return 0;
    return std::stoi(first.substr(colon + 1));
  }

  std::string Console(const std::string& line) {
    const std::string l = line + "\n";
    if (process_.write(l.data(), static_cast<qint64>(l.size())) != static_cast<qint64>(l.size())) return {};
    process_.waitForBytesWritten(10000);
    return ReadLine();
  }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  // One line of the device's output (without its line end), waiting at most 10 s.
  std::string ReadLine() {
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(10000)) return {};
    }
    std::string line = process_.readLine().toStdString();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }

  QProcess process_;
};

}  // namespace dalvo::test

#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace dalvo::test {

class DeviceProcess {
 public:
  DeviceProcess() = default;
  DeviceProcess(const DeviceProcess&) = delete;
  DeviceProcess& operator=(const DeviceProcess&) = delete;
  ~DeviceProcess() { Stop(); }

  // Starts `program --listen 127.0.0.1:0 [extra...]`; returns the port, 0 on failure.
  int Start(const char* program, const std::vector<std::string>& extra = {}) {
    std::vector<const char*> argv{program, "--listen", "127.0.0.1:0"};
    for (const std::string& a : extra) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return 0;
    pid_ = ::fork();
    if (pid_ == 0) {
#if defined(__linux__)
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);   // a test that crashes leaves no device behind
#endif
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execv(program, const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toDevice_ = in[1];
    fromDevice_ = out[0];
    if (pid_ < 0) return 0;
    const std::string first = ReadLine();
    const auto colon = first.rfind(':');
    if (first.rfind("listening on 127.0.0.1:", 0) != 0 || colon == std::string::npos) return 0;
    return std::stoi(first.substr(colon + 1));
  }

  // Sends one console line and returns the device's answer line ("ok").
  std::string Console(const std::string& line) {
    const std::string l = line + "\n";
    if (::write(toDevice_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return {};
    return ReadLine();
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (toDevice_ >= 0) ::close(toDevice_);
    if (fromDevice_ >= 0) ::close(fromDevice_);
    toDevice_ = fromDevice_ = -1;
  }

 private:
  // One line of the device's output, waiting at most 10 s.
  std::string ReadLine() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{fromDevice_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[256];
      const ssize_t n = ::read(fromDevice_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int toDevice_ = -1;
  int fromDevice_ = -1;
  std::string buffer_;
};

}  // namespace dalvo::test

#endif
