/*
 * Implements the dialog interface with Qt's modal message boxes, file dialogs and item picker, and
 * maps each Qt answer back to the interface's plain bool, enum or string result. Each method
 * builds and runs its dialog synchronously, so the caller waits until the user answers. All three
 * file dialogs use Qt's own widget dialog instead of the platform's native one. Two free functions
 * supply the captions that callers put on their boxes.
 */
#include "device/ui/user_dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace dalvo {

// The caption goes through the "Device" translation context, so a translation can replace it.
QString StandardCaption() { return QCoreApplication::translate("Device", "USB Device DMX512+Uart+MIDI+SW Configure"); }

// Falls back to a fixed name when the application has set none, so a box never gets an empty
// title.
QString ProgramTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("dalvo-config") : name;
}

void QtUserDialogs::ShowMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) {
  // Warning is preset so that the box still has an icon if an Icon value outside the four cases
  // arrives.
  QMessageBox::Icon i = QMessageBox::Warning;
  // Error maps to Qt's Critical icon, and the other three keep their names.
  switch (icon) {
    case Icon::Information: i = QMessageBox::Information; break;
    case Icon::Warning: i = QMessageBox::Warning; break;
    case Icon::Error: i = QMessageBox::Critical; break;
    case Icon::Question: i = QMessageBox::Question; break;
  }
  QMessageBox box(i, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

bool QtUserDialogs::AskYesNo(QWidget* owner, const QString& text, const QString& caption) {
  // No is the default button, so Enter answers No, and any answer but Yes gives false.
  return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

bool QtUserDialogs::AskYesNoDefaultYes(QWidget* owner, const QString& text, const QString& caption) {
  // Enter answers Yes here, but closing the box still gives false.
  return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

UserDialogs::Unsaved QtUserDialogs::AskSaveDiscardCancel(QWidget* owner, const QString& text,
                                                         const QString& caption) {
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                  owner);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  // Any result other than Save or Discard, such as Escape or closing the box, counts as Cancel.
  switch (box.exec()) {
    case QMessageBox::Save: return Unsaved::Save;
    case QMessageBox::Discard: return Unsaved::Discard;
    default: return Unsaved::Cancel;
  }
}

bool QtUserDialogs::AskReplaceCancel(QWidget* owner, const QString& text, const QString& caption) {
  // Replace is a custom button, so exec's return value does not identify it. The answer is taken
  // from the clicked button object instead.
  QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Cancel, owner);
  QPushButton* replace = box.addButton(QCoreApplication::translate("Device", "Replace"), QMessageBox::AcceptRole);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  // Enter, Escape and closing all end on Cancel or on no button at all, so only a click on Replace
  // returns true.
  return box.clickedButton() == replace;
}

QString QtUserDialogs::GetOpenFileName(QWidget* owner, const QString& title, const QString& dir,
                                       const QString& filter) {
  return QFileDialog::getOpenFileName(owner, title, dir, filter, nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

QString QtUserDialogs::GetSaveFileName(QWidget* owner, const QString& title, const QString& dir,
                                       const QString& filter) {
  // Qt asks before replacing an existing file.
  return QFileDialog::getSaveFileName(owner, title, dir, filter, nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

QString QtUserDialogs::GetSaveFileNameNoOverwritePrompt(QWidget* owner, const QString& title, const QString& dir,
                                                        const QString& filter) {
  // DontConfirmOverwrite leaves the question about an existing file to the caller, once it has
  // completed the name.
  return QFileDialog::getSaveFileName(owner, title, dir, filter, nullptr,
                                      QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
}

QString QtUserDialogs::ChooseItem(QWidget* owner, const QString& title, const QString& label,
                                  const QStringList& items, int current, bool editable) {
  bool ok = false;
  // ok is false on cancel, and the result is then empty even though an item was preselected.
  const QString chosen = QInputDialog::getItem(owner, title, label, items, current, editable, &ok);
  return ok ? chosen : QString();
}

}  // namespace dalvo
