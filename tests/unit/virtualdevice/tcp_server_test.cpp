// The virtual link served by the device program: identity line, report
// messages, one tool at a time, unplug and replug seen as the connection.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>
#include <cstring>

#include "virtualdevice/tcp_server.h"

using namespace dalvo;
using namespace dalvo::vdev;

namespace {

QByteArray Message(uint8_t code, const QByteArray& payload = {}) {
  Report r{};
  r[1] = code;
  r[2] = static_cast<uint8_t>(payload.size());
  std::memcpy(r.data() + 3, payload.constData(), payload.size());
  const uint16_t crc = DeviceCrc16(r.data() + 1, payload.size() + 2u);
  r[63] = static_cast<uint8_t>(crc >> 8);
  r[64] = static_cast<uint8_t>(crc & 0xFF);
  return QByteArray(1, char(65)) + QByteArray(reinterpret_cast<const char*>(r.data()), 65);
}

// Reads one message (length byte and bytes) from the socket, waiting for it.
QByteArray ReadMessage(QTcpSocket& s, QByteArray& buf) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    if (!buf.isEmpty() && buf.size() >= 1 + static_cast<uint8_t>(buf[0])) {
      const int n = static_cast<uint8_t>(buf[0]);
      QByteArray m = buf.mid(1, n);
      buf.remove(0, 1 + n);
      return m;
    }
    if (s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() == 0) break;
    if (s.bytesAvailable() || s.waitForReadyRead(50)) buf.append(s.readAll());
    QCoreApplication::processEvents();
  }
  return {};
}

}  // namespace

class TcpServerTest : public QObject {
  Q_OBJECT
 private:
  std::shared_ptr<VirtualDevice> dev;
  std::unique_ptr<TcpServer> server;

  QByteArray Connect(QTcpSocket& s) {
    s.connectToHost(QHostAddress::LocalHost, server->port());
    if (!s.waitForConnected(5000)) return {};
    QElapsedTimer t;
    t.start();
    while (!s.canReadLine() && t.elapsed() < 5000) {
      QCoreApplication::processEvents();
      s.waitForReadyRead(20);
    }
    return s.readLine();
  }

 private slots:
  void init() {
    Identity id;
    id.product = "Lum-Ser";
    id.serial = "0042";
    id.version = 0x010E;
    dev = std::make_shared<VirtualDevice>(id);
    server = std::make_unique<TcpServer>(dev);
    QString error;
    QVERIFY2(server->Listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    QVERIFY(server->port() != 0);
  }
  void cleanup() {
    server.reset();
    dev.reset();
  }

  void identityLineThenReportsInBothDirections() {
    QTcpSocket s;
    const QByteArray line = Connect(s);
    QVERIFY(line.endsWith('\n'));
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    QCOMPARE(o.value("vendorId").toInt(), 0x28E9);
    QCOMPARE(o.value("productId").toInt(), 0x1681);
    QCOMPARE(o.value("version").toInt(), 0x010E);
    QCOMPARE(o.value("product").toString(), QString("Lum-Ser"));
    QCOMPARE(o.value("serial").toString(), QString("0042"));
    QCOMPARE(o.value("manufacturer").toString(), QString("Dalvo Lighting Co., Ltd"));

    QByteArray buf;
    // Two requests in one write; the second is split across writes.
    const QByteArray two = Message(CMD_READ_MODE) + Message(CMD_READ_SERIAL);
    s.write(two.left(100));
    s.flush();
    QTest::qWait(10);
    s.write(two.mid(100));
    QByteArray a = ReadMessage(s, buf);
    QCOMPARE(a.size(), 65);
    QCOMPARE(uint8_t(a[1]), uint8_t(0xE5));
    QCOMPARE(uint8_t(a[3]), kModeApplication);
    QCOMPARE(uint8_t(ReadMessage(s, buf)[1]), uint8_t(0xA2));

    // A short report travels as a short message.
    dev->ShortNext(7);
    s.write(Message(CMD_READ_MODE));
    QCOMPARE(ReadMessage(s, buf).size(), 7);
    // A late answer arrives by itself later.
    dev->LateNext(100);
    s.write(Message(CMD_READ_ID));
    QCOMPARE(uint8_t(ReadMessage(s, buf)[1]), uint8_t(0xE0));
  }

  void secondConnectionRefusedWhileOneIsOpen() {
    QTcpSocket first, second;
    QVERIFY(!Connect(first).isEmpty());
    second.connectToHost(QHostAddress::LocalHost, server->port());
    QTRY_VERIFY(second.state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(second.bytesAvailable(), 0);
    // The first still works, and after it leaves a new tool gets in.
    QByteArray buf;
    first.write(Message(CMD_READ_MODE));
    QCOMPARE(ReadMessage(first, buf).size(), 65);
    first.disconnectFromHost();
    QTRY_VERIFY(!server->hasClient());
    QTcpSocket third;
    QVERIFY(!Connect(third).isEmpty());
  }

  // A tool that stops in the middle of a report is dropped after a while; one
  // waiting meanwhile gets in.
  void halfReportHolderIsDroppedAndTheNextToolGetsIn() {
    server->SetPartialReportTimeout(300);
    QTcpSocket holder, next;
    QVERIFY(!Connect(holder).isEmpty());
    holder.write(Message(CMD_READ_MODE).left(20));
    holder.flush();
    QVERIFY(!Connect(next).isEmpty());
    QTRY_COMPARE(holder.state(), QAbstractSocket::UnconnectedState);
    QByteArray buf;
    next.write(Message(CMD_READ_MODE));
    QCOMPARE(ReadMessage(next, buf).size(), 65);
  }

  // A tool that closes and connects again at once is let in every time, also
  // before the server has seen the close.
  void reconnectingRightAfterACloseIsAccepted() {
    for (int i = 0; i < 30; ++i) {
      QTcpSocket s;
      QVERIFY2(!Connect(s).isEmpty(), qPrintable(QString::number(i)));
      QByteArray buf;
      s.write(Message(CMD_READ_MODE));
      QCOMPARE(ReadMessage(s, buf).size(), 65);
      s.disconnectFromHost();
    }
  }

  void unplugClosesAndRefusesReplugListensAgainWithStateKept() {
    QTcpSocket s;
    QVERIFY(!Connect(s).isEmpty());
    QByteArray buf;
    QByteArray rec(1, char(28));
    rec.append(QByteArray(28, char(0x44)));
    s.write(Message(CMD_WRITE_SERIAL, rec));
    QCOMPARE(uint8_t(ReadMessage(s, buf)[3]), uint8_t(0));

    dev->Unplug(0);
    QTRY_VERIFY(s.state() == QAbstractSocket::UnconnectedState);
    QVERIFY(!server->listening());
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, server->port());
    QVERIFY(!refused.waitForConnected(2000));

    dev->Replug();
    QTcpSocket back;
    QTRY_VERIFY(server->listening());
    QVERIFY(!Connect(back).isEmpty());
    QByteArray buf2;
    back.write(Message(CMD_READ_SERIAL));
    const QByteArray a = ReadMessage(back, buf2);
    QCOMPARE(a.mid(5, 28), QByteArray(28, char(0x44)));
  }

  void badMessageLengthDropsTheConnection() {
    QTcpSocket s;
    QVERIFY(!Connect(s).isEmpty());
    s.write(QByteArray(1, char(66)) + QByteArray(66, 0));
    QTRY_VERIFY(s.state() == QAbstractSocket::UnconnectedState);
    QTcpSocket again;
    QVERIFY(!Connect(again).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TcpServerTest)
#include "tcp_server_test.moc"
