// The device program under a flood: a client that sends damaged reports as
// fast as it can for 30 s, then valid requests for 20 s without reading the
// answers. The program's memory must stay flat and it must go on serving.
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>
#include <algorithm>
#include <cstring>

#include "device/frame.h"
#include "support/e2e/device_program.h"

using namespace dalvo;

namespace {

QByteArray Message(uint8_t code, bool damaged) {
  Report r{};
  BuildFrameInto(r, code, 0, nullptr);
  if (damaged) r[64] ^= 0xFF;
  return QByteArray(1, char(kReportSize)) + QByteArray(reinterpret_cast<const char*>(r.data()), kReportSize);
}

// Resident memory of a process in KiB (0 when unknown).
qint64 RssKiB(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return 0;
}

}  // namespace

class DeviceFloodTest : public QObject {
  Q_OBJECT

 private slots:
  void memoryStaysFlatAndTheDeviceKeepsServing() {
#if !defined(Q_OS_LINUX)
    QSKIP("the device program's resident memory is read from /proc");
#endif
    QProcess device;
    device.setProgram(e2e::VirtualDeviceProgram());
    device.setArguments({"--listen", "127.0.0.1:0"});
    device.start();
    QVERIFY(device.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(device.canReadLine(), 10000);
    const QString first = QString::fromUtf8(device.readLine()).trimmed();
    QVERIFY2(first.startsWith("listening on 127.0.0.1:"), qPrintable(first));
    const auto port = static_cast<quint16>(first.section(':', -1).toUInt());

    QTcpSocket s;
    // The client takes no more than this from the link while it does not read:
    // the answers back up into the device program.
    s.setReadBufferSize(64 * 1024);
    s.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(s.waitForConnected(10000));
    QTRY_VERIFY_WITH_TIMEOUT(s.canReadLine() || (s.waitForReadyRead(50) && s.canReadLine()), 10000);
    s.readLine();

    // Damaged reports, as fast as the link takes them.
    const QByteArray batch = Message(CMD_READ_MODE, true).repeated(2000);
    QElapsedTimer t;
    t.start();
    qint64 sent = 0, rssEarly = 0;
    while (t.elapsed() < 30000) {
      s.write(batch);
      sent += 2000;
      while (s.bytesToWrite() > 0) s.waitForBytesWritten(100);
      if (rssEarly == 0 && t.elapsed() > 5000) rssEarly = RssKiB(device.processId());
    }
    const qint64 rssLate = RssKiB(device.processId());
    qInfo("sent %lld damaged reports; device memory %lld KiB after 5 s, %lld KiB after 30 s", sent, rssEarly, rssLate);
    QVERIFY(rssEarly > 0);
    QVERIFY2(rssLate - rssEarly < 16 * 1024, "the device program's memory grows with the reports it receives");

    // Valid requests whose answers nobody reads: each one makes an answer the
    // program cannot send, so it must not keep them all. Then one that is read.
    const QByteArray valid = Message(CMD_READ_MODE, false).repeated(1000);
    t.restart();
    qint64 requests = 0, rssValidEarly = 0;
    while (t.elapsed() < 20000) {
      s.write(valid);
      requests += 1000;
      while (s.bytesToWrite() > 0) s.waitForBytesWritten(100);
      if (rssValidEarly == 0 && t.elapsed() > 3000) rssValidEarly = RssKiB(device.processId());
    }
    const qint64 rssValidLate = RssKiB(device.processId());
    qInfo("sent %lld valid requests without reading; device memory %lld KiB after 3 s, %lld KiB after 20 s", requests,
          rssValidEarly, rssValidLate);
    QVERIFY(rssValidEarly > 0);
    QVERIFY2(rssValidLate - rssValidEarly < 16 * 1024, "the device program keeps the answers nobody reads");
    s.write(Message(CMD_READ_ID, false));
    QByteArray in;
    bool answered = false;
    QElapsedTimer w;
    w.start();
    while (!answered && w.elapsed() < 20000) {
      // What the socket holds first: with its read buffer full it reads no more
      // (and waitForReadyRead says nothing came) until it is emptied.
      in.append(s.readAll());
      if (in.size() < 1 + kReportSize && s.waitForReadyRead(100)) in.append(s.readAll());
      while (in.size() >= 1 + kReportSize) {
        if (static_cast<uint8_t>(in[2]) == ResponseCode(CMD_READ_ID)) answered = true;
        in.remove(0, 1 + kReportSize);
      }
    }
    QVERIFY2(answered, "the device did not serve the request after the flood");
    device.kill();
    device.waitForFinished(5000);
  }

  // Console lines piped in much faster than they are handled: the program
  // takes each line when the one before it was handled, so what is not taken
  // yet waits in the pipe, not in the program's memory.
  void consoleLinesDoNotPileUp() {
#if !defined(Q_OS_LINUX)
    QSKIP("the device program's resident memory is read from /proc");
#endif
    QProcess device;
    device.setProgram(e2e::VirtualDeviceProgram());
    device.setArguments({"--listen", "127.0.0.1:0"});
    device.start();
    QVERIFY(device.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(device.canReadLine(), 10000);
    device.readLine();
    const qint64 before = RssKiB(device.processId());
    constexpr int kLines = 300000;
    device.write(QByteArray("clear\n").repeated(kLines) + "status\n");
    qint64 most = before;
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("plugged") && t.elapsed() < 300000 && device.state() == QProcess::Running) {
      device.waitForReadyRead(100);
      out = (out + device.readAllStandardOutput()).right(128);   // the "ok" lines, then "status"
      most = std::max(most, RssKiB(device.processId()));
    }
    qInfo("%d console lines: device memory %lld KiB before, at most %lld KiB while they were read", kLines, before,
          most);
    QVERIFY2(out.contains("plugged"), "the device program did not handle every line");
    QVERIFY(before > 0);
    QVERIFY2(most - before < 16 * 1024, "the device program's memory grows with the console lines waiting");
    device.kill();
    device.waitForFinished(5000);
  }
};

QTEST_MAIN(DeviceFloodTest)
#include "device_flood_test.moc"
