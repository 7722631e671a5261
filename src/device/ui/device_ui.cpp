#include "device/ui/device_ui.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QMenu>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QWidget>

#include "common/ini_file.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_monitor.h"
#include "device/device_worker.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"

namespace dalvo {

void ApplyModelFeatures(uint8_t modelIndex, QWidget* window) {
  for (const ModelGate& g : ModelFeatures(modelIndex)) {
    QWidget* w = Ctl<QWidget>(window, g.controlId);
    if (!w) continue;
    if (g.gate == Gate::Unchecked || g.gate == Gate::Checked) {
      if (auto* box = qobject_cast<QAbstractButton*>(w)) box->setChecked(g.gate == Gate::Checked);
    }
    w->setEnabled(g.gate == Gate::Enabled);
  }
}

void ShowDeviceInfo(QWidget* window, const QString& text) {
  if (auto* e = Ctl<QPlainTextEdit>(window, 1007)) {
    e->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
}

DeviceUi::DeviceUi(WindowContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

DeviceUi::~DeviceUi() = default;

void DeviceUi::LoadVendorText(const QString& baseDir) {
  const IniFile ini = IniFile::Load(baseDir + QStringLiteral("/Setting.ini"));
  if (ini.Has(QStringLiteral("DEVICE"), QStringLiteral("VendorText"))) {
    ctx_.link->setVendorText(ini.Get(QStringLiteral("DEVICE"), QStringLiteral("VendorText")));
  }
}

bool DeviceUi::RegisterNotifications() {
  monitor_ = std::make_unique<DeviceMonitor>(ctx_.link->transport());
  connect(monitor_.get(), &DeviceMonitor::deviceArrived, this,
          [this](const QString& path) { OnDeviceChange(true, path); });
  connect(monitor_.get(), &DeviceMonitor::deviceRemoved, this,
          [this](const QString& path) { OnDeviceChange(false, path); });
  connect(monitor_.get(), &DeviceMonitor::deviceUnreachable, this, &DeviceUi::OnDeviceUnreachable);
  return monitor_->Start();
}

void DeviceUi::FindDevice() {
  QWidget* window = ctx_.window;
  // In file mode the gated controls follow the configuration's model, and the
  // field shows the configuration: the device is opened all the same.
  const FindResult r = ctx_.link->FindDevice([this, window](uint8_t index) {
    if (!ctx_.InFileMode()) ApplyModelFeatures(index, window);
  });
  ShowLinkInfo(ctx_.link->deviceOpen() ? ctx_.link->deviceInfo() : tr("USB device not Found!"));
  if (r.inaccessible) ctx_.SetStatus(InaccessibleDeviceHint(r.inaccessiblePath));
  // A request made while the device was away starts now.
  if (ctx_.worker) ctx_.worker->Wake();
}

bool DeviceUi::DeferUntilFirstSearch(std::function<void()> steps) {
  // The notifications are set before the transport is asked, so the end of a
  // search found pending here is sure to be reported.
  if (!monitor_ || !ctx_.link->transport().firstSearchPending()) return false;
  afterFirstSearch_ = std::move(steps);
  return true;
}

QString DeviceUi::UnreachableText(const QString& path, const QString& problem) {
  return tr("The device at %1 cannot be reached: %2. Trying again.").arg(path, problem);
}

void DeviceUi::OnDeviceUnreachable(const QString& path, const QString& problem) {
  auto* status = Ctl<QPlainTextEdit>(ctx_.window, 1000);
  if (problem.isEmpty()) {
    // Reached again: the text about it goes, unless another has replaced it.
    if (status && status->toPlainText() == unreachableText_) ctx_.SetStatus(QString());
    unreachableText_.clear();
  } else {
    unreachableText_ = UnreachableText(path, problem);
    ctx_.SetStatus(unreachableText_);
  }
  if (auto steps = std::exchange(afterFirstSearch_, nullptr)) steps();
}

void DeviceUi::AddConverterMenu(QMenu* deviceMenu) {
  if (!deviceMenu) return;
  converterMenu_ = deviceMenu->addMenu(tr("Converter"));
  converterMenu_->setObjectName(QStringLiteral("converterMenu"));
  converterGroup_ = new QActionGroup(converterMenu_);
  converterGroup_->setExclusive(true);
  connect(converterMenu_, &QMenu::aboutToShow, this, &DeviceUi::UpdateConverterMenu);
  connect(converterGroup_, &QActionGroup::triggered, this,
          [this](QAction* action) { ChooseConverter(action->data().toString()); });
  // The entries are made when the menu opens and at every arrival and removal.
  QAction* first = converterMenu_->addAction(tr("First converter found"));
  first->setCheckable(true);
  first->setChecked(true);
  converterGroup_->addAction(first);
}

void DeviceUi::UpdateConverterMenu() {
  if (!converterMenu_) return;
  for (QAction* a : converterGroup_->actions()) {
    converterGroup_->removeAction(a);
    delete a;
  }
  converterMenu_->clear();
  const QString chosen = ctx_.link->pathFilter();
  auto add = [&](const QString& text, const QString& path) {
    QAction* a = converterMenu_->addAction(text);
    a->setCheckable(true);
    a->setData(path);
    a->setChecked(path.compare(chosen, Qt::CaseInsensitive) == 0);
    converterGroup_->addAction(a);
    return a;
  };
  add(tr("First converter found"), QString());
  bool chosenPresent = chosen.isEmpty();
  for (const HidInterfaceInfo& info : ctx_.link->transport().Enumerate()) {
    if (!IsAcceptedIdentity(info.vendorId, info.productId)) continue;
    add(tr("%1 V%2.%3, serial number %4, %5")
            .arg(VisibleDeviceText(info.product))
            .arg(info.version >> 8)
            .arg(info.version & 0xFFu)
            .arg(VisibleDeviceText(info.serialNumber), info.path),
        info.path);
    chosenPresent = chosenPresent || info.path.compare(chosen, Qt::CaseInsensitive) == 0;
  }
  // The chosen one is away: it stays chosen, and is found again when it comes back.
  if (!chosenPresent) add(tr("%1 (not present)").arg(chosen), chosen);
}

void DeviceUi::ChooseConverter(const QString& path) {
  if (path.compare(ctx_.link->pathFilter(), Qt::CaseInsensitive) == 0 && ctx_.link->deviceOpen()) return;
  if (ctx_.worker && ctx_.worker->runState() != kRunIdle) {
    // A job works on the open converter: it keeps it until the job has ended.
    ctx_.SetStatus(tr("The converter can be changed when the running job has ended."));
    UpdateConverterMenu();
    return;
  }
  ctx_.link->setPathFilter(path);
  FindDevice();
  UpdateConverterMenu();
}

void DeviceUi::SuspendSearch(const QString& infoText, std::function<void(const QString&)> onRemoved) {
  filterBeforeSuspend_ = ctx_.link->pathFilter();
  onRemovedWhileSuspended_ = std::move(onRemoved);
  ctx_.link->Close();
  ShowDeviceInfo(ctx_.window, infoText);
}

void DeviceUi::ResumeSearch() {
  if (!onRemovedWhileSuspended_) return;
  onRemovedWhileSuspended_ = nullptr;
  ctx_.link->setPathFilter(filterBeforeSuspend_);
  FindDevice();
  UpdateConverterMenu();
}

void DeviceUi::OnDeviceChange(bool arrived, const QString& path) {
  UpdateConverterMenu();
  if (onRemovedWhileSuspended_) {
    if (!arrived) {
      ctx_.link->OnRemoved(path);   // a job on it ends at once, not by its timeouts
      onRemovedWhileSuspended_(path);
    }
    return;
  }
  if (auto steps = std::exchange(afterFirstSearch_, nullptr)) {
    // The first search has ended: the start-up's own steps search for the device.
    steps();
    return;
  }
  if (arrived) {
    // Live DMX output sends the whole image again, before anything else: the
    // request is made before the device is opened, which wakes the worker.
    if (ctx_.state) ctx_.state->RequestFullSend();
    FindDevice();
    if (ctx_.link->deviceOpen() && path.compare(ctx_.link->devicePath(), Qt::CaseInsensitive) == 0) {
      ShowLinkInfo(ctx_.link->deviceInfo());
    }
    if (ctx_.worker) ctx_.worker->Wake();
    return;
  }
  if (ctx_.link->OnRemoved(path)) ShowLinkInfo(tr("USB device disconnected!"));
}

void DeviceUi::ShowLinkInfo(const QString& text) {
  if (!ctx_.InFileMode()) ShowDeviceInfo(ctx_.window, text);
}

}  // namespace dalvo
