#pragma once
// Small helpers for the settings groups' controls.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <initializer_list>

#include "config/config_target.h"

class QWidget;

namespace dalvo {
struct WindowContext;
}

namespace dalvo::config {

// File mode: stores group's record (taken from records) into the configuration
// and says so in the status field. Outside file mode does nothing and returns
// false: the caller writes to the device.
bool StoreInConfiguration(const WindowContext& ctx, ConfigTarget* target, SettingsGroup group,
                          const SettingsRecords& records);

// Sets an edit's text so that its change handlers run, also when the text is
// the same as before (a text set by the program counts as a change).
void SetEditText(QLineEdit* edit, const QString& text);

// Puts the text a change rule chose in place of the typed one (an emptied
// field's "1"), selected, so the next keys replace it and the field ends with
// exactly what was typed.
void ReplaceTypedText(QLineEdit* edit, const QString& text);

// Selects index in a list when the list has it; returns false (and keeps the
// selection) otherwise. Raises no selection notification.
bool SelectIndex(QComboBox* combo, int index);

// Cuts the text of a hex edit before its first character that is not a blank
// or a hex digit, puts it back (its change rule runs again) and places the
// caret at the cut. Returns true when the text was cut.
bool CutAtIllegalCharacter(QLineEdit* edit);

// The start-channel and total-channels rule of a start-channel list (index =
// channel - 1), a total-channels edit and its "Ch%d-->Ch%d" range field: at a
// change of the total, and at a change of the start channel.
void ApplyTotalChannelsRule(QComboBox* start, QLineEdit* total, QLineEdit* range);
void ApplyStartChannelRule(QComboBox* start, QLineEdit* total, QLineEdit* range);

// Enables or disables the controls with the given ids inside root.
void EnableControls(QWidget* root, std::initializer_list<int> ids, bool enable);

}  // namespace dalvo::config
