#include "virtualdevice/tcp_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace dalvo::vdev {

namespace {
constexpr qint64 kReadBufferBytes = 64 * 1024;
// Answers the tool has not taken yet wait in the device's own backlog (which
// keeps the newest ones) once this much is still unsent on the connection.
constexpr qint64 kMaxUnsentBytes = 64 * 1024;
}  // namespace

QByteArray IdentityJson(const Identity& id) {
  QJsonObject o;
  o["vendorId"] = id.vendorId;
  o["productId"] = id.productId;
  o["version"] = id.version;
  o["product"] = id.product;
  o["serial"] = id.serial;
  o["manufacturer"] = id.manufacturer;
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

TcpServer::TcpServer(std::shared_ptr<VirtualDevice> device, QObject* parent)
    : QObject(parent), device_(std::move(device)) {
  connect(&server_, &QTcpServer::newConnection, this, &TcpServer::OnNewConnection);
  pumpTimer_.setSingleShot(true);
  connect(&pumpTimer_, &QTimer::timeout, this, &TcpServer::Pump);
  relistenTimer_.setInterval(100);
  partialTimer_.setSingleShot(true);
  connect(&partialTimer_, &QTimer::timeout, this, [this] {
    if (client_ && !buffer_.isEmpty())
      DropClient(QStringLiteral("no complete report for %1 ms: connection closed").arg(partialTimeoutMs_));
  });
  waitingTimer_.setSingleShot(true);
  connect(&waitingTimer_, &QTimer::timeout, this, [this] {
    if (waiting_) Refuse(waiting_, QStringLiteral("refused a second connection"));
    waiting_ = nullptr;
  });
  connect(&relistenTimer_, &QTimer::timeout, this, &TcpServer::StartListening);
  // Presence changes come from any thread (the device's timer, a console line);
  // they are handled on this object's thread.
  listenerId_ = device_->AddPresenceListener([this](bool plugged) {
    QMetaObject::invokeMethod(this, [this, plugged] { OnPresence(plugged); }, Qt::QueuedConnection);
  });
}

TcpServer::~TcpServer() {
  device_->RemovePresenceListener(listenerId_);
  if (client_) client_->abort();
  if (waiting_) waiting_->abort();
}

bool TcpServer::Listen(const QHostAddress& address, quint16 port, QString* error) {
  server_.setMaxPendingConnections(1);
  if (!server_.listen(address, port)) {
    if (error) *error = server_.errorString();
    return false;
  }
  address_ = address;
  port_ = server_.serverPort();
  if (!device_->plugged()) server_.close();
  return true;
}

void TcpServer::StartListening() {
  if (!device_->plugged()) {
    relistenTimer_.stop();
    return;
  }
  if (server_.isListening() || server_.listen(address_, port_)) relistenTimer_.stop();
}

void TcpServer::OnPresence(bool plugged) {
  if (plugged) {
    StartListening();
    if (!server_.isListening()) relistenTimer_.start();
    return;
  }
  relistenTimer_.stop();
  server_.close();
  if (waiting_) Refuse(waiting_, QStringLiteral("device left the bus: waiting connection closed"));
  waiting_ = nullptr;
  if (client_) {
    if (trace_) trace_(QStringLiteral("device left the bus: connection closed"));
    QTcpSocket* c = client_;
    client_ = nullptr;
    c->abort();
    c->deleteLater();
  }
  partialTimer_.stop();
  buffer_.clear();
}

void TcpServer::OnNewConnection() {
  while (QTcpSocket* s = server_.nextPendingConnection()) {
    if (!device_->plugged()) {
      Refuse(s, QStringLiteral("refused a connection: device off the bus"));
    } else if (!client_) {
      Accept(s);
    } else if (!waiting_) {
      // One tool at a time. The one connected may just have closed without its
      // close being seen yet: this one waits a moment for it.
      waiting_ = s;
      connect(s, &QTcpSocket::disconnected, this, &TcpServer::OnDisconnected);
      waitingTimer_.start(waitingTimeoutMs_);
      AdoptWaiting();
    } else {
      Refuse(s, QStringLiteral("refused a second connection"));
    }
  }
}

void TcpServer::Accept(QTcpSocket* s) {
  client_ = s;
  // The device takes reports at its own pace: what it has not read yet stays
  // in the link (the sender waits) instead of piling up in memory here.
  s->setReadBufferSize(kReadBufferBytes);
  buffer_.clear();
  partialTimer_.stop();
  device_->ClearAnswers();
  connect(s, &QTcpSocket::readyRead, this, &TcpServer::OnReadyRead, Qt::UniqueConnection);
  connect(s, &QTcpSocket::disconnected, this, &TcpServer::OnDisconnected, Qt::UniqueConnection);
  connect(s, &QTcpSocket::bytesWritten, this, &TcpServer::Pump, Qt::UniqueConnection);
  const auto sendIdentity = [this, s] {
    if (s == client_) s->write(IdentityJson(device_->identity()) + '\n');
  };
  if (identityDelayMs_ > 0)
    QTimer::singleShot(identityDelayMs_, s, sendIdentity);   // dropped with the connection
  else
    sendIdentity();
  if (trace_) trace_(QStringLiteral("tool connected from %1:%2").arg(s->peerAddress().toString()).arg(s->peerPort()));
  // Reports it sent while it waited.
  if (s->bytesAvailable() > 0) QMetaObject::invokeMethod(s, "readyRead", Qt::QueuedConnection);
}

void TcpServer::Refuse(QTcpSocket* s, const QString& why) {
  if (trace_) trace_(why);
  s->disconnect(this);
  s->abort();
  s->deleteLater();
}

void TcpServer::DropClient(const QString& why) {
  if (trace_) trace_(why);
  QTcpSocket* c = client_;
  client_ = nullptr;
  buffer_.clear();
  partialTimer_.stop();
  device_->ClearAnswers();
  if (c) {
    c->disconnect(this);
    c->abort();
    c->deleteLater();
  }
  AdoptWaiting();
}

void TcpServer::AdoptWaiting() {
  if (client_ && client_->state() != QAbstractSocket::ConnectedState) {
    // Its close arrived but was not handled yet.
    QTcpSocket* c = client_;
    client_ = nullptr;
    buffer_.clear();
    partialTimer_.stop();
    device_->ClearAnswers();
    c->disconnect(this);
    c->deleteLater();
    if (trace_) trace_(QStringLiteral("tool disconnected"));
  }
  if (client_ || !waiting_) return;
  QTcpSocket* s = waiting_;
  waiting_ = nullptr;
  waitingTimer_.stop();
  if (s->state() != QAbstractSocket::ConnectedState) {
    s->deleteLater();
    return;
  }
  Accept(s);
}

void TcpServer::OnDisconnected() {
  auto* s = qobject_cast<QTcpSocket*>(sender());
  if (s && s == client_) {
    client_ = nullptr;
    buffer_.clear();
    partialTimer_.stop();
    device_->ClearAnswers();
    if (trace_) trace_(QStringLiteral("tool disconnected"));
  } else if (s && s == waiting_) {
    waiting_ = nullptr;
    waitingTimer_.stop();
  }
  if (s) s->deleteLater();
  AdoptWaiting();
}

void TcpServer::OnReadyRead() {
  auto* s = qobject_cast<QTcpSocket*>(sender());
  if (!s || s != client_) return;
  buffer_.append(s->readAll());
  // Every whole message in the buffer, then the rest moved to its front once.
  qsizetype at = 0;
  while (at < buffer_.size()) {
    const int n = static_cast<uint8_t>(buffer_[at]);
    if (n > kReportSize) {
      // Not the virtual link protocol: drop the connection.
      DropClient(QStringLiteral("bad message length %1: connection closed").arg(n));
      return;
    }
    if (buffer_.size() - at < 1 + n) break;
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer_.constData() + at + 1);
    Trace("in ", bytes, n);
    if (n == kReportSize) device_->HandleReport(bytes);
    at += 1 + n;
  }
  buffer_.remove(0, at);
  // Half a report: the rest must follow soon.
  if (buffer_.isEmpty()) partialTimer_.stop();
  else partialTimer_.start(partialTimeoutMs_);
  Pump();
}

void TcpServer::Pump() {
  if (!client_) {
    device_->ClearAnswers();
    return;
  }
  // A tool that sends requests and does not read the answers: they are no
  // longer taken from the device, whose backlog then drops the oldest, so the
  // program's memory stays bounded. bytesWritten pumps again.
  const auto full = [this] { return client_->bytesToWrite() >= kMaxUnsentBytes; };
  while (!full()) {
    auto a = device_->TakeAnswer(Clock::now());
    if (!a) break;
    QByteArray msg;
    msg.append(static_cast<char>(a->size()));
    msg.append(reinterpret_cast<const char*>(a->data()), static_cast<qsizetype>(a->size()));
    Trace("out", a->data(), static_cast<int>(a->size()));
    client_->write(msg);
  }
  if (full()) {
    pumpTimer_.stop();
    return;
  }
  if (auto due = device_->NextAnswerDue()) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    pumpTimer_.start(static_cast<int>(std::max<long long>(wait, 0)));
  }
}

void TcpServer::Trace(const char* direction, const uint8_t* bytes, int n) {
  if (!trace_) return;
  QString name;
  if (n >= 2) name = CodeName(bytes[1]);
  const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), n).toHex(' ');
  trace_(QStringLiteral("%1 %2 [%3] %4").arg(QLatin1String(direction), name).arg(n).arg(QString::fromLatin1(hex)));
}

}  // namespace dalvo::vdev
