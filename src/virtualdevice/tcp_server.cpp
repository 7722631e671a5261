#include "virtualdevice/tcp_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace dalvo::vdev {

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
  if (client_) {
    if (trace_) trace_(QStringLiteral("device left the bus: connection closed"));
    QTcpSocket* c = client_;
    client_ = nullptr;
    c->abort();
    c->deleteLater();
  }
  buffer_.clear();
}

void TcpServer::OnNewConnection() {
  while (QTcpSocket* s = server_.nextPendingConnection()) {
    if (client_ || !device_->plugged()) {
      // One tool at a time.
      if (trace_) trace_(QStringLiteral("refused a second connection"));
      s->abort();
      s->deleteLater();
      continue;
    }
    client_ = s;
    buffer_.clear();
    device_->ClearAnswers();
    connect(s, &QTcpSocket::readyRead, this, &TcpServer::OnReadyRead);
    connect(s, &QTcpSocket::disconnected, this, &TcpServer::OnDisconnected);
    const auto sendIdentity = [this, s] {
      if (s == client_) s->write(IdentityJson(device_->identity()) + '\n');
    };
    if (identityDelayMs_ > 0)
      QTimer::singleShot(identityDelayMs_, s, sendIdentity);   // dropped with the connection
    else
      sendIdentity();
    if (trace_) trace_(QStringLiteral("tool connected from %1:%2").arg(s->peerAddress().toString()).arg(s->peerPort()));
  }
}

void TcpServer::OnDisconnected() {
  auto* s = qobject_cast<QTcpSocket*>(sender());
  if (s && s == client_) {
    client_ = nullptr;
    buffer_.clear();
    device_->ClearAnswers();
    if (trace_) trace_(QStringLiteral("tool disconnected"));
  }
  if (s) s->deleteLater();
}

void TcpServer::OnReadyRead() {
  auto* s = qobject_cast<QTcpSocket*>(sender());
  if (!s || s != client_) return;
  buffer_.append(s->readAll());
  while (!buffer_.isEmpty()) {
    const int n = static_cast<uint8_t>(buffer_[0]);
    if (n > kReportSize) {
      // Not the virtual link protocol: drop the connection.
      if (trace_) trace_(QStringLiteral("bad message length %1: connection closed").arg(n));
      client_ = nullptr;
      buffer_.clear();
      s->abort();
      s->deleteLater();
      return;
    }
    if (buffer_.size() < 1 + n) break;
    const QByteArray msg = buffer_.mid(1, n);
    buffer_.remove(0, 1 + n);
    const auto* bytes = reinterpret_cast<const uint8_t*>(msg.constData());
    Trace("in ", bytes, n);
    if (n == kReportSize) device_->HandleReport(bytes);
  }
  Pump();
}

void TcpServer::Pump() {
  if (!client_) {
    device_->ClearAnswers();
    return;
  }
  while (auto a = device_->TakeAnswer(Clock::now())) {
    QByteArray msg;
    msg.append(static_cast<char>(a->size()));
    msg.append(reinterpret_cast<const char*>(a->data()), static_cast<qsizetype>(a->size()));
    Trace("out", a->data(), static_cast<int>(a->size()));
    client_->write(msg);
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
