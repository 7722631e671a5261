#pragma once
// The real main window on the in-process virtual device, with the settings
// groups' controllers, for the widget tests of the settings groups.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/dalvo_dlg.h"
#include "config/ui/byte_stream_ui.h"
#include "config/ui/modbus_master_ui.h"
#include "config/ui/serial_settings_ui.h"
#include "config/ui/switch_settings_ui.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"
#include "support/test_window.h"

namespace dalvo::test {

// Passes the reports of the virtual device through, and lets a test change the
// next complete answer (the checksum is made right again), for answers the
// device never gives on its own, such as a wrong record length byte.
class RewritingTransport : public HidTransport {
 public:
  explicit RewritingTransport(std::unique_ptr<HidTransport> inner) : inner_(std::move(inner)) {}
  using Rewrite = std::function<void(Report&)>;
  void RewriteNext(Rewrite fn) {
    std::lock_guard lock(mu_);
    rewrite_ = std::move(fn);
  }

  std::vector<HidInterfaceInfo> Enumerate() override { return inner_->Enumerate(); }
  bool Open(const QString& path) override { return inner_->Open(path); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  bool Write(const uint8_t* report, int timeoutMs) override { return inner_->Write(report, timeoutMs); }
  int Read(uint8_t* report, int timeoutMs) override {
    const int n = inner_->Read(report, timeoutMs);
    Rewrite fn;
    {
      std::lock_guard lock(mu_);
      if (n == kReportSize && rewrite_) fn = std::exchange(rewrite_, nullptr);
    }
    if (fn) {
      Report r;
      std::copy(report, report + kReportSize, r.begin());
      fn(r);
      const uint8_t len = r[2] <= kMaxPayload ? r[2] : kMaxPayload;
      const uint16_t crc = Crc16Modbus(r.data() + 1, len + 2u);
      r[63] = static_cast<uint8_t>(crc >> 8);
      r[64] = static_cast<uint8_t>(crc & 0xFF);
      std::copy(r.begin(), r.end(), report);
    }
    return n;
  }
  void Wake() override { inner_->Wake(); }
  void SetPresenceCallback(PresenceCallback callback) override { inner_->SetPresenceCallback(std::move(callback)); }

 private:
  std::unique_ptr<HidTransport> inner_;
  std::mutex mu_;
  Rewrite rewrite_;
};

struct ConfigRig {
  explicit ConfigRig(bool withDevice = true, vdev::Identity identity = {}) {
    device = std::make_shared<vdev::VirtualDevice>(identity);
    std::unique_ptr<HidTransport> transport;
    if (withDevice) {
      auto t = std::make_unique<RewritingTransport>(vdev::MakeInProcessTransport(device));
      rewriter = t.get();
      transport = std::move(t);
    } else {
      transport = vdev::MakeInProcessTransport(device);
      device->Unplug();
    }
    dlg = test::MakeWindow(std::move(transport), &dialogs, dir.path());
    serial = Controller<SerialSettingsUi>();
    switches = Controller<SwitchSettingsUi>();
    stream = Controller<ByteStreamUi>();
    modbus = Controller<ModbusMasterUi>();
    dlg->Startup();
    // Start-up has read the serial settings; the tests look at what comes after.
    dialogs.clear();
    device->clearReceived();
  }
  // The window's own controller of a group.
  template <class T>
  T* Controller() {
    T* c = dlg->findChild<T*>();
    if (!c) qFatal("the main window made no %s", T::staticMetaObject.className());
    return c;
  }

  QWidget* w() const { return dlg.get(); }
  QLineEdit* edit(int id) const { return MustCtl<QLineEdit>(w(), id); }
  QComboBox* combo(int id) const { return MustCtl<QComboBox>(w(), id); }
  void click(int id) const { MustCtl<QAbstractButton>(w(), id)->click(); }
  QString status() const { return MustCtl<QPlainTextEdit>(w(), 1000)->toPlainText(); }
  void setStatus(const QString& s) const { dlg->context().SetStatus(s); }
  // Chooses an entry as the user does (the selection handler runs).
  void choose(int id, int index) const {
    QComboBox* c = combo(id);
    c->setCurrentIndex(index);
    emit c->activated(index);
  }

  QTemporaryDir dir;
  RecordingDialogs dialogs;
  std::shared_ptr<vdev::VirtualDevice> device;
  RewritingTransport* rewriter = nullptr;
  std::unique_ptr<CDalvoDlg> dlg;
  SerialSettingsUi* serial = nullptr;
  SwitchSettingsUi* switches = nullptr;
  ByteStreamUi* stream = nullptr;
  ModbusMasterUi* modbus = nullptr;
};

}  // namespace dalvo::test
