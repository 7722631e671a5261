#include "config/ui/config_controls.h"

#include "device/ui/controls.h"

namespace dalvo::config {

void SetEditText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text)
    emit edit->textChanged(text);
  else
    edit->setText(text);
}

bool SelectIndex(QComboBox* combo, int index) {
  if (index < 0 || index >= combo->count()) return false;
  combo->setCurrentIndex(index);
  return true;
}

void EnableControls(QWidget* root, std::initializer_list<int> ids, bool enable) {
  for (int id : ids)
    if (QWidget* w = Ctl<QWidget>(root, id)) w->setEnabled(enable);
}

}  // namespace dalvo::config
