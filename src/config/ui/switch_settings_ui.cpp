/*
 * Writes and reads the switch settings of the three keys, and shows a chosen scene on the
 * converter. kKeys maps each key to its five lists. A send rebuilds switchSetting_ from those
 * lists and stores it in file mode or writes it to the device. A read decodes each key's mode byte
 * according to the firmware version and selects the lists. Each of the six scene lists sends its
 * new scene to the device at once when the device can show it.
 */
#include "config/ui/switch_settings_ui.h"

#include <QComboBox>
#include <QPushButton>

#include "common/pacing.h"
#include "config/settings_common.h"
#include "config/config_target.h"
#include "config/settings_exchange.h"
#include "config/ui/config_controls.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"

namespace dalvo {

using namespace config;

namespace {
// Control ids of one key: start mode, on and off command lines, and on and off scenes.
struct SwitchControls {
  int start, onCmd, offCmd, onScene, offScene;
};
// Row k fills switchSetting_.key[k] and is filled from it.
constexpr SwitchControls kKeys[3] = {
    {1046, 1030, 1031, 1109, 1110},   // K1
    {1047, 1036, 1037, 1111, 1112},   // K2
    {1048, 1038, 1039, 1113, 1114},   // K3
};
}  // namespace

SwitchSettingsUi::SwitchSettingsUi(WindowContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
  QWidget* w = ctx_.window;
  connect(MustCtl<QPushButton>(w, 1058), &QPushButton::clicked, this, &SwitchSettingsUi::OnBnClickedSendSwitch);
  connect(MustCtl<QPushButton>(w, 1060), &QPushButton::clicked, this, &SwitchSettingsUi::OnBnClickedReadSwitch);
  // activated comes only from a user's choice, so a read's SelectIndex shows no scene on the
  // device.
  for (int id = 1109; id <= 1114; ++id)
    connect(MustCtl<QComboBox>(w, id), &QComboBox::activated, this, [this, id] { OnCbnSelchangeScene(id); });
  if (ctx_.unsaved)
    ctx_.unsaved->WatchControls(UnsavedChanges::Area::SwitchSettings, w,
                                {1046, 1030, 1031, 1109, 1110, 1047, 1036, 1037, 1111, 1112, 1048, 1038, 1039, 1113,
                                 1114});
}

void SwitchSettingsUi::OnBnClickedSendSwitch() {
  QWidget* w = ctx_.window;
  // The record is rebuilt before any check, also when the write cannot go out.
  for (int k = 0; k < 3; ++k) {
    const SwitchControls& c = kKeys[k];
    MySwitchEntry& e = switchSetting_.key[k];
    // EncodeKeyMode takes the off scene before the on scene.
    e.keyMode = EncodeKeyMode(static_cast<uint8_t>(MustCtl<QComboBox>(w, c.start)->currentIndex()),
                              static_cast<uint8_t>(MustCtl<QComboBox>(w, c.offScene)->currentIndex()),
                              static_cast<uint8_t>(MustCtl<QComboBox>(w, c.onScene)->currentIndex()));
    e.onCmdLine = static_cast<uint8_t>(MustCtl<QComboBox>(w, c.onCmd)->currentIndex());
    e.offCmdLine = static_cast<uint8_t>(MustCtl<QComboBox>(w, c.offCmd)->currentIndex());
  }
  if (!ctx_.TargetGuard()) return;
  ctx_.pacing->Pause(50);
  SettingsRecords stored;
  stored.switches = switchSetting_;
  if (StoreInConfiguration(ctx_, target, SettingsGroup::Switch, stored)) return;
  if (WriteAccepted(WriteSwitchRecord(*ctx_.link, switchSetting_))) {
    ctx_.MarkSaved(UnsavedChanges::Area::SwitchSettings);
    ctx_.SetStatus(WriteSuccessText(SettingsGroup::Switch));
  }
}

void SwitchSettingsUi::OnBnClickedReadSwitch() {
  if (!ctx_.TargetGuard()) return;
  ctx_.pacing->Pause(50);
  QWidget* w = ctx_.window;

  SettingsRecords got;
  int error = ReadGroupFromTarget(target, *ctx_.link, SettingsGroup::Switch, &got);
  if (error == 0) {
    // switchSetting_ changes only on a successful read.
    switchSetting_ = got.switches;
    // DecodeKeyMode reads the mode byte according to this version.
    const uint16_t version = TargetVersionRaw(target, *ctx_.link);
    for (int k = 0; k < 3; ++k) {
      const SwitchControls& c = kKeys[k];
      const MySwitchEntry& e = switchSetting_.key[k];
      const KeyModeFields f = DecodeKeyMode(e.keyMode, version);
      // Older devices keep the start index in the whole byte; a value the list
      // does not have leaves the box as it is.
      SelectIndex(MustCtl<QComboBox>(w, c.start), f.startIndex);
      // When DecodeKeyMode gives no scene, that scene list is left as it is.
      if (f.onScene) SelectIndex(MustCtl<QComboBox>(w, c.onScene), *f.onScene);
      if (f.offScene) SelectIndex(MustCtl<QComboBox>(w, c.offScene), *f.offScene);
      // A command line above kCommandLines makes the read error 1, but the other lists and keys
      // are still set.
      if (e.onCmdLine <= kCommandLines)
        SelectIndex(MustCtl<QComboBox>(w, c.onCmd), e.onCmdLine);
      else
        error = 1;
      if (e.offCmdLine <= kCommandLines)
        SelectIndex(MustCtl<QComboBox>(w, c.offCmd), e.offCmdLine);
      else
        error = 1;
    }
    // The area is marked saved even after error 1; the failure status is set below.
    ctx_.MarkSaved(UnsavedChanges::Area::SwitchSettings);
    if (error == 0) {
      ctx_.SetStatus(ReadDoneText(target, SettingsGroup::Switch));
      return;
    }
  }
  ctx_.SetStatus(ReadFailedText(SettingsGroup::Switch, error));
}

void SwitchSettingsUi::OnCbnSelchangeScene(int controlId) {
  const int scene = MustCtl<QComboBox>(ctx_.window, controlId)->currentIndex();
  // Index 0, and -1 for no selection, send nothing.
  if (scene <= 0) return;
  // In file mode the scene is part of the configuration: nothing goes to a converter.
  if (ctx_.InFileMode() || !ctx_.link->deviceOpen()) return;
  // While the worker's run state is not 0, the device is busy and the scene is refused.
  if (ctx_.worker->runState() != 0) {
    ctx_.Message(BusyText());
    return;
  }
  // A device that receives DMX512 has no DMX output to show the scene on.
  if (ctx_.state->serialFlags.load() & 0x01) return;
  // The scene travels as its list index in a one-byte payload, and Send waits for no answer.
  const uint8_t payload[1] = {static_cast<uint8_t>(scene)};
  ctx_.link->Send(CMD_SHOW_SCENE, payload);
}

}  // namespace dalvo
