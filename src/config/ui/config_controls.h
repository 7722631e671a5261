#pragma once
// Small helpers for the settings groups' controls.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <initializer_list>

class QWidget;

namespace dalvo::config {

// Sets an edit's text so that its change handlers run, also when the text is
// the same as before (a text set by the program counts as a change).
void SetEditText(QLineEdit* edit, const QString& text);

// Selects index in a list when the list has it; returns false (and keeps the
// selection) otherwise. Raises no selection notification.
bool SelectIndex(QComboBox* combo, int index);

// Enables or disables the controls with the given ids inside root.
void EnableControls(QWidget* root, std::initializer_list<int> ids, bool enable);

}  // namespace dalvo::config
