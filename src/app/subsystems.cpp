// Creates the UI controllers of the subsystems and hands the window's start-up
// the steps they own.
#include "app/dalvo_dlg.h"
#include "app/skins.h"

#include <QMenu>

#include "cmdlist/ui/cmdlist_ui.h"
#include "commission/ui/backup_ui.h"
#include "commission/ui/config_file_ui.h"
#include "commission/ui/each_unit_ui.h"
#include "config/ui/byte_stream_ui.h"
#include "config/ui/modbus_master_ui.h"
#include "config/ui/serial_settings_ui.h"
#include "config/ui/switch_settings_ui.h"
#include "device/transports.h"
#include "device/ui/device_ui.h"
#include "device/ui/trace_ui.h"
#include "firmware/ui/maintenance_ui.h"
#include "firmware/ui/upgrade_ui.h"
#include "testwin/ui/test_window_ui.h"

namespace dalvo {

std::unique_ptr<HidTransport> MakeDefaultTransport() { return MakeHidapiTransport(); }

void CDalvoDlg::CreateSubsystems() {
  // Device: notifications (step 26), search (step 27), hot-plug.
  auto device = std::make_unique<DeviceUi>(ctx_);
  DeviceUi* deviceUi = device.get();
  registerNotifications_ = [this, p = device.get()] {
    p->LoadVendorText(m_settingsDir);
    return p->RegisterNotifications();
  };
  findDevice_ = [p = device.get()] { p->FindDevice(); };
  deferFirstSearch_ = [p = device.get()](std::function<void()> steps) {
    return p->DeferUntilFirstSearch(std::move(steps));
  };
  // Device > Converter: which of several converters the window uses.
  device->AddConverterMenu(findChild<QMenu*>(QStringLiteral("deviceMenu")));
  controllers_.push_back(std::move(device));
  auto maintenance = std::make_unique<MaintenanceUi>(ctx_, this);
  // Firmware upgrade: image file, start, the transfer on the worker.
  auto upgrade = std::make_unique<UpgradeUi>(ctx_, this);
  connect(maintenance.get(), &MaintenanceUi::resetRequested, upgrade.get(), &UpgradeUi::CancelPendingStart);
  closeGuards_.push_back([p = upgrade.get()] { return p->ConfirmClose(); });
  MaintenanceUi* maintenanceUi = maintenance.get();
  UpgradeUi* upgradeUi = upgrade.get();
  controllers_.push_back(std::move(maintenance));
  controllers_.push_back(std::move(upgrade));

  // Command list (step 12), its editor, files, burn and read-back.
  auto cmdList = std::make_unique<CmdListUi>(ctx_, [this] { return m_baseDir; });
  setUpCommandList_ = [p = cmdList.get()] { p->SetUp(); };

  CmdListUi* list = cmdList.get();
  savers_[static_cast<int>(UnsavedChanges::Area::CommandList)] = [list] { list->SaveCmdList(); };
  controllers_.push_back(std::move(cmdList));

  // Settings groups (children of the window, so tests can reach them); the
  // serial settings read is start-up step 31.
  auto serial = std::make_unique<SerialSettingsUi>(ctx_, this);
  SerialSettingsUi* serialUi = serial.get();
  readSettings_ = [p = serial.get()] { p->OnBnClickedReadSerial(); };
  controllers_.push_back(std::move(serial));
  auto switches = std::make_unique<SwitchSettingsUi>(ctx_, this);
  auto stream = std::make_unique<ByteStreamUi>(ctx_, this);
  auto modbus = std::make_unique<ModbusMasterUi>(ctx_, this);
  savers_[static_cast<int>(UnsavedChanges::Area::SerialSettings)] = [serialUi] { serialUi->OnBnClickedSendSerial(); };
  savers_[static_cast<int>(UnsavedChanges::Area::SwitchSettings)] = [p = switches.get()] { p->OnBnClickedSendSwitch(); };
  savers_[static_cast<int>(UnsavedChanges::Area::ByteStream)] = [p = stream.get()] { p->OnBnClickedSetDmxToUart(); };
  savers_[static_cast<int>(UnsavedChanges::Area::ModbusMaster)] = [p = modbus.get()] {
    p->OnBnClickedSendModbusMaster();
  };

  // Each settings group read again, from the device or (file mode) the configuration.
  const auto readGroups = [s = serialUi, w = switches.get(), b = stream.get(), m = modbus.get()] {
    s->OnBnClickedReadSerial();
    w->OnBnClickedReadSwitch();
    b->OnBnClickedReadDmxToUart();
    m->OnBnClickedReadModbusMaster();
  };
  // Whole-device backup and restore (Device menu), offered before a factory
  // reset and before a firmware upgrade. After a restore the window shows what
  // the device holds: the lines with their remarks, and each group read again.
  auto backup = std::make_unique<BackupUi>(
      ctx_, list->jobs(), [list] { return list->ReadRows(); },
      [this, list, readGroups](const CmdListRows& rows) {
        list->ShowRows(rows);
        ctx_.MarkSaved(UnsavedChanges::Area::CommandList);
        readGroups();
      },
      [this] { return m_baseDir; }, [this] { return m_settingsDir; }, findChild<QMenu*>(QStringLiteral("deviceMenu")),
      this);
  BackupUi* backupUi = backup.get();
  maintenanceUi->beforeFactoryReset = [backupUi](std::function<void()> proceed) {
    return backupUi->OfferBackup(BackupUi::FactoryResetQuestionText(), false, std::move(proceed));
  };
  upgradeUi->beforeStart = [backupUi](std::function<void()> proceed) {
    return backupUi->offerBeforeUpgrade() &&
           backupUi->OfferBackup(BackupUi::UpgradeQuestionText(), true, std::move(proceed));
  };
  // File menu: a configuration file edited in place of the device. The groups'
  // handlers and the list's burn and read consult it as their target.
  auto configFile = std::make_unique<ConfigFileUi>(
      ctx_, *backupUi,
      [list, readGroups] {
        readGroups();
        list->ShowTargetRows();
      },
      [deviceUi] { deviceUi->FindDevice(); }, [this] { return m_baseDir; },
      findChild<QMenu*>(QStringLiteral("fileMenu")), this);
  commission::ConfigDocument* document = &configFile->document();
  serialUi->target = document;
  switches->target = document;
  stream->target = document;
  modbus->target = document;
  list->target = document;
  closeGuards_.push_back([p = configFile.get()] { return p->ConfirmClose(); });
  controllers_.push_back(std::move(configFile));
  controllers_.push_back(std::move(backup));
  // Device > Restore each converter plugged in: the window's own search keeps
  // out of the loop's way while it runs.
  controllers_.push_back(std::make_unique<EachUnitUi>(
      ctx_, list->jobs(), [this] { return m_baseDir; },
      [deviceUi](const QString& info, std::function<void(const QString&)> onRemoved) {
        deviceUi->SuspendSearch(info, std::move(onRemoved));
      },
      [deviceUi] { deviceUi->ResumeSearch(); }, findChild<QMenu*>(QStringLiteral("deviceMenu")), this));
  controllers_.push_back(std::move(switches));
  controllers_.push_back(std::move(stream));
  controllers_.push_back(std::move(modbus));

  // The test and debug window and its live DMX jobs on the worker.
  controllers_.push_back(std::make_unique<TestWindowUi>(
      ctx_, [this] { return m_sceneDir; }, [this] { return SkinBackground(m_skin); }));

  // The frame trace, last in the Device menu.
  controllers_.push_back(std::make_unique<TraceUi>(ctx_, findChild<QMenu*>(QStringLiteral("deviceMenu")),
                                                   [this] { return m_baseDir; }, this));
}

}  // namespace dalvo
