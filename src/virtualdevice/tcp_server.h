#pragma once
// Serves one VirtualDevice over the virtual link: TCP, one tool connection at a
// time. On accepting, the device sends its identity as one JSON line; then each
// side sends reports as messages (one length byte n, 0..65, then n bytes).
// While the device is off the bus the server does not listen, so the tool's
// connection attempts fail; the device coming back starts listening again on
// the same address and port.
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {

class TcpServer : public QObject {
  Q_OBJECT
 public:
  TcpServer(std::shared_ptr<VirtualDevice> device, QObject* parent = nullptr);
  ~TcpServer() override;

  bool Listen(const QHostAddress& address, quint16 port, QString* error);
  QHostAddress address() const { return address_; }
  quint16 port() const { return port_; }
  bool hasClient() const { return client_ != nullptr; }
  bool listening() const { return server_.isListening(); }

  // Where trace lines go (each frame in and out, hex with its command name);
  // nothing is traced without a sink.
  void SetTraceSink(std::function<void(const QString&)> sink) { trace_ = std::move(sink); }
  // A device slow to say who it is: the identity line goes out ms after a
  // connection is accepted (0: at once).
  void SetIdentityDelay(int ms) { identityDelayMs_ = ms; }

  // A tool that stops in the middle of a report for this long is dropped, so
  // it cannot hold the device for ever (default 2000 ms).
  void SetPartialReportTimeout(int ms) { partialTimeoutMs_ = ms; }
  // A connection made while a tool is connected waits this long for that tool
  // to go (its close may not have been seen yet) before it is refused.
  void SetWaitingTimeout(int ms) { waitingTimeoutMs_ = ms; }

 private:
  void OnNewConnection();
  void Accept(QTcpSocket* s);
  void Refuse(QTcpSocket* s, const QString& why);
  // Drops the current tool (trace line why) and lets a waiting one in.
  void DropClient(const QString& why);
  void AdoptWaiting();
  void OnReadyRead();
  void OnDisconnected();
  void OnPresence(bool plugged);
  void Pump();
  void StartListening();
  void Trace(const char* direction, const uint8_t* bytes, int n);

  std::shared_ptr<VirtualDevice> device_;
  QTcpServer server_;
  QPointer<QTcpSocket> client_;
  QPointer<QTcpSocket> waiting_;
  QTimer waitingTimer_;
  QTimer partialTimer_;
  int partialTimeoutMs_ = 2000;
  int waitingTimeoutMs_ = 500;
  QByteArray buffer_;
  QTimer pumpTimer_;
  QTimer relistenTimer_;
  QHostAddress address_;
  quint16 port_ = 0;
  int listenerId_ = 0;
  int identityDelayMs_ = 0;
  std::function<void(const QString&)> trace_;
};

// Identity line sent on accepting a connection (without its "\n").
QByteArray IdentityJson(const Identity& id);

}  // namespace dalvo::vdev
