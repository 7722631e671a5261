/*
 * Lets the user prepare, open, save and close a whole converter configuration without a converter,
 * switching the window between file mode and device mode. The constructor builds the menu actions
 * and hooks the document's change callback to the title and its mode to the window context's
 * fileMode. New and Open fill the document and then call EnterFileMode, which remembers the device
 * title, gates the window by the document's model, shows the values and the information field.
 * Save, Write, Compare and Close act only in file mode; Close restores the remembered title and
 * hands the window back to the device.
 */
#include "commission/ui/config_file_ui.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "commission/ui/backup_ui.h"
#include "common/visible_text.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/ui/device_ui.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"

namespace dalvo {

namespace {
// The high byte is the major and the low byte the minor number: raw 0x0105 gives 5 >> 8 = 1 and 5,
// shown as "V1.5".
QString VersionShown(uint16_t versionRaw) {
  return QStringLiteral("V%1.%2").arg(versionRaw >> 8).arg(versionRaw & 0xFFu);
}
}  // namespace

ConfigFileUi::ConfigFileUi(WindowContext& ctx, BackupUi& backup, std::function<void()> showConfiguration,
                           std::function<void()> backToDevice, std::function<QString()> baseDir, QMenu* menu,
                           QObject* parent)
    : QObject(parent),
      ctx_(ctx),
      backup_(backup),
      showConfiguration_(std::move(showConfiguration)),
      backToDevice_(std::move(backToDevice)),
      baseDir_(std::move(baseDir)) {
  // Each action gets an object name so it can be found by name, and is connected to its slot on
  // this object.
  auto add = [this, menu](const QString& text, const char* name, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(tr("New configuration for..."), "newConfigAction", &ConfigFileUi::OnNewConfiguration);
  add(tr("Open configuration..."), "openConfigAction", &ConfigFileUi::OnOpenConfiguration);
  save_ = add(tr("Save configuration"), "saveConfigAction", &ConfigFileUi::OnSaveConfiguration);
  save_->setShortcut(QKeySequence::Save);
  saveAs_ = add(tr("Save configuration as..."), "saveConfigAsAction", &ConfigFileUi::OnSaveConfigurationAs);
  menu->addSeparator();
  write_ = add(tr("Write configuration into the converter..."), "writeConfigAction", &ConfigFileUi::OnWriteIntoConverter);
  compare_ = add(tr("Compare with the converter..."), "compareConfigAction", &ConfigFileUi::OnCompareWithConverter);
  menu->addSeparator();
  close_ = add(tr("Close configuration"), "closeConfigAction", &ConfigFileUi::OnCloseConfiguration);
  // Every change of the document refreshes the title and its unsaved mark.
  doc_.onChange = [this] { UpdateTitle(); };
  // Lets other parts of the window ask whether the document is the target, without knowing this
  // class.
  ctx_.fileMode = [this] { return doc_.fileMode(); };
  // The file-mode actions start enabled or disabled to match the document's mode at construction.
  UpdateActions();
}

QStringList ConfigFileUi::OfferedVersions() { return {QStringLiteral("1.5"), QStringLiteral("1.4")}; }

QString ConfigFileUi::DisplayName() const {
  return doc_.path().isEmpty() ? tr("Untitled configuration") : QFileInfo(doc_.path()).fileName();
}

bool ConfigFileUi::Idle() const {
  // A run state of zero means no worker job runs; any other value refuses the command with the
  // busy message.
  if (ctx_.worker->runState() == 0) return true;
  ctx_.Message(BusyText());
  return false;
}

bool ConfigFileUi::MayDiscardChanges() {
  // Outside file mode, or with nothing modified, there is nothing to lose, so no question is
  // asked.
  if (!doc_.fileMode() || !doc_.modified()) return true;
  return ctx_.dialogs->AskYesNo(
      ctx_.window,
      tr("The configuration %1 has changes that are not saved.\r\nDiscard them?").arg(VisibleText(DisplayName())),
      StandardCaption());
}

bool ConfigFileUi::ConfirmClose() { return MayDiscardChanges(); }

void ConfigFileUi::OnNewConfiguration() {
  if (!Idle() || !MayDiscardChanges()) return;
  QStringList models;
  // Offers the names of model indices 1 through 10, ten entries, in that order.
  for (uint8_t i = 1; i <= 10; ++i) models << QString::fromLatin1(ModelName(i));
  const QString model = ctx_.dialogs->ChooseItem(ctx_.window, tr("New configuration"),
                                                 tr("The converter model:"), models, 0, false);
  if (model.isEmpty()) return;
  const QString versionText = ctx_.dialogs->ChooseItem(
      ctx_.window, tr("New configuration"),
      tr("The firmware version (its command lines hold 32 bytes of commands below 1.5, else 52):"),
      OfferedVersions(), 0, true);
  if (versionText.isEmpty()) return;
  uint16_t version = 0;
  const QString name = commission::FamilyModelName(model);
  // Both the chosen model and the typed version must be accepted; an unknown model gives an empty
  // family name and stops here with a message.
  if (name.isEmpty() || !commission::ParseFirmwareVersion(versionText, &version)) {
    ctx_.Message(tr("\"%1 %2\" is not a model and firmware version of the family.")
                     .arg(VisibleText(model), VisibleText(versionText)));
    return;
  }
  doc_.New(name, version);
  EnterFileMode(tr("A new configuration for %1 %2: nothing is sent to a converter until it is written into one.")
                    .arg(name, VersionShown(version)));
}

void ConfigFileUi::OnOpenConfiguration() {
  if (!Idle() || !MayDiscardChanges()) return;
  const QString path = ctx_.dialogs->GetOpenFileName(ctx_.window, tr("Open configuration"), baseDir_(),
                                                     tr("Configuration or device backup (*.ini)"));
  if (path.isEmpty()) return;
  QString error;
  if (!doc_.Open(path, &error)) {
    ctx_.dialogs->ShowMessage(ctx_.window, error, StandardCaption(), UserDialogs::Icon::Error);
    return;
  }
  QString text = tr("The configuration %1 is open: nothing is sent to a converter until it is written into one.")
                     .arg(VisibleText(QDir::toNativeSeparators(path)));
  // Incomplete lines named by the file are reported in the status text but still opened.
  if (!doc_.backup().incompleteLines.isEmpty())
    text += tr("\r\nThe file names command lines %1 as incomplete.").arg(LineNumbersText(doc_.backup().incompleteLines));
  EnterFileMode(text);
}

bool ConfigFileUi::OnSaveConfiguration() {
  if (!doc_.fileMode()) return false;
  // A configuration never saved has no path yet, so Save falls through to Save As.
  if (doc_.path().isEmpty()) return OnSaveConfigurationAs();
  QString error;
  if (!doc_.Save(doc_.path(), &error)) {
    ctx_.dialogs->ShowMessage(ctx_.window, error, StandardCaption(), UserDialogs::Icon::Error);
    return false;
  }
  ctx_.SetStatus(tr("The configuration was saved in %1").arg(VisibleText(QDir::toNativeSeparators(doc_.path()))));
  UpdateTitle();
  return true;
}

bool ConfigFileUi::OnSaveConfigurationAs() {
  if (!doc_.fileMode()) return false;
  // A first save starts at the model's name in the base folder, for example
  // "<baseDir>/<model>.ini"; later saves start at the current file.
  const QString start = doc_.path().isEmpty()
                            ? QDir(baseDir_()).filePath(doc_.model() + QStringLiteral(".ini"))
                            : doc_.path();
  const QString path =
      ctx_.dialogs->GetSaveFileName(ctx_.window, tr("Save configuration"), start, tr("Configuration (*.ini)"));
  if (path.isEmpty()) return false;
  QString error;
  if (!doc_.Save(path, &error)) {
    ctx_.dialogs->ShowMessage(ctx_.window, error, StandardCaption(), UserDialogs::Icon::Error);
    return false;
  }
  ctx_.SetStatus(tr("The configuration was saved in %1").arg(VisibleText(QDir::toNativeSeparators(path))));
  UpdateTitle();
  // The file name changed, so the information field that shows it is written again.
  ShowFileInfo();
  return true;
}

void ConfigFileUi::OnWriteIntoConverter() {
  // The job, its checks and its dialogs run in BackupUi; only the document's backup and shown name
  // are handed over.
  if (doc_.fileMode()) backup_.WriteConfiguration(doc_.backup(), DisplayName());
}

void ConfigFileUi::OnCompareWithConverter() {
  if (doc_.fileMode()) backup_.CompareConfiguration(doc_.backup(), DisplayName());
}

void ConfigFileUi::OnCloseConfiguration() {
  if (!doc_.fileMode() || !Idle() || !MayDiscardChanges()) return;
  doc_.Close();
  // Restores the title remembered when file mode began, dropping the file name and the unsaved
  // mark.
  ctx_.window->setWindowTitle(deviceTitle_);
  ctx_.window->setWindowModified(false);
  UpdateActions();
  if (backToDevice_) backToDevice_();
  ctx_.SetStatus(tr("The configuration is closed: the window works on the converter again. Its fields still show "
                    "the configuration's values until they are read from the converter."));
}

void ConfigFileUi::EnterFileMode(const QString& statusText) {
  // Takes the current title as the device title only when none is remembered or the title has no
  // "[*]" mark. Opening a second file while one is open keeps the first remembered title, so
  // "b.ini[*] - Dalvo" does not become "b.ini[*] - a.ini[*] - Dalvo".
  if (deviceTitle_.isEmpty() || !ctx_.window->windowTitle().contains(QStringLiteral("[*]")))
    deviceTitle_ = ctx_.window->windowTitle();
  // The gated controls follow the document's model, not the attached converter's.
  ApplyModelFeatures(ModelIndexFromProduct(doc_.model()), ctx_.window);
  UpdateTitle();
  UpdateActions();
  if (showConfiguration_) showConfiguration_();
  ShowFileInfo();
  ctx_.SetStatus(statusText);
}

void ConfigFileUi::ShowFileInfo() {
  ShowDeviceInfo(ctx_.window, tr("Configuration: %1\r\nModel：%2 %3\r\nnot connected")
                                  .arg(VisibleText(DisplayName()), VisibleText(doc_.model()),
                                       VersionShown(doc_.versionRaw())));
}

void ConfigFileUi::UpdateTitle() {
  if (!doc_.fileMode()) return;
  // Qt replaces "[*]" with the modified mark only while windowModified is set, which the next line
  // takes from the document.
  ctx_.window->setWindowTitle(QStringLiteral("%1[*] - %2").arg(DisplayName(), deviceTitle_));
  ctx_.window->setWindowModified(doc_.modified());
}

void ConfigFileUi::UpdateActions() {
  // These five act on the document, so they are usable only in file mode.
  for (QAction* a : {save_, saveAs_, write_, compare_, close_}) a->setEnabled(doc_.fileMode());
}

}  // namespace dalvo
