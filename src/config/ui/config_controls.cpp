/*
 * Helpers for the settings groups' controls, keeping no state: file-mode storing with its saved
 * mark and status, edit and list setters whose signals the handlers rely on, hex-text trimming,
 * and applying the channel-range rules that TotalChannelsRule and StartChannelRule compute.
 */
#include "config/ui/config_controls.h"

#include <algorithm>

#include "config/dmx_to_uart.h"
#include "device/ui/controls.h"
#include "device/ui/window_context.h"

namespace dalvo::config {

bool StoreInConfiguration(const WindowContext& ctx, ConfigTarget* target, SettingsGroup group,
                          const SettingsRecords& records) {
  if (!dalvo::InFileMode(target)) return false;
  target->StoreGroup(group, records);
  // The group's fields now hold what the configuration holds.
  static constexpr UnsavedChanges::Area kAreas[] = {
      UnsavedChanges::Area::SerialSettings, UnsavedChanges::Area::SwitchSettings,
      UnsavedChanges::Area::ByteStream, UnsavedChanges::Area::ModbusMaster};
  // kAreas is indexed by the group's integer value, so its order must follow the order of
  // SettingsGroup's values.
  ctx.MarkSaved(kAreas[static_cast<int>(group)]);
  ctx.SetStatus(StoredInConfigurationText(group));
  return true;
}

void SetEditText(QLineEdit* edit, const QString& text) {
  // QLineEdit::setText raises textChanged only when the text differs, so an equal text raises the
  // signal by hand.
  if (edit->text() == text)
    emit edit->textChanged(text);
  else
    edit->setText(text);
}

void ReplaceTypedText(QLineEdit* edit, const QString& text) {
  SetEditText(edit, text);
  edit->selectAll();
}

bool SelectIndex(QComboBox* combo, int index) {
  if (index < 0 || index >= combo->count()) return false;
  combo->setCurrentIndex(index);
  return true;
}

namespace {
void ApplyChannelRange(const ChannelRange& r, QLineEdit* total, QLineEdit* range) {
  if (r.resetText) ReplaceTypedText(total, QString::number(r.total));
  range->setText(r.rangeText);
}
}  // namespace

bool CutAtIllegalCharacter(QLineEdit* edit) {
  const QString text = edit->text();
  const int i = FirstNonHexCharacter(text);
  // A negative index means every character is a blank or a hex digit, so nothing is cut.
  if (i < 0) return false;
  edit->setText(text.left(i));
  edit->setCursorPosition(i);
  return true;
}

void ApplyTotalChannelsRule(QComboBox* start, QLineEdit* total, QLineEdit* range) {
  // std::max turns an empty list's -1 into index 0, which is channel 1.
  ApplyChannelRange(TotalChannelsRule(std::max(0, start->currentIndex()), total->text()), total, range);
}

void ApplyStartChannelRule(QComboBox* start, QLineEdit* total, QLineEdit* range) {
  ApplyChannelRange(StartChannelRule(std::max(0, start->currentIndex()), total->text()), total, range);
}

void EnableControls(QWidget* root, std::initializer_list<int> ids, bool enable) {
  // An id that Ctl finds no widget for is skipped.
  for (int id : ids)
    if (QWidget* w = Ctl<QWidget>(root, id)) w->setEnabled(enable);
}

}  // namespace dalvo::config
