#pragma once
// The File menu: a whole converter's configuration prepared without a
// converter. "New configuration for..." (a model and firmware version),
// "Open configuration..." (a backup file), "Save configuration" and "Save
// configuration as..." (a backup file). While one is open the window is in
// file mode: the groups' Send->Modify and Read Settings and the list's Burn
// and Read work on it (they consult the document as their configuration
// target), the gated controls follow its model, the device information field
// names it, and the title shows its file name and an unsaved mark. "Write
// configuration into the converter..." and "Compare with the converter..."
// connect it with the attached unit; "Close configuration" goes back to it.
#include <QObject>
#include <QString>
#include <functional>

#include "commission/config_document.h"

class QAction;
class QMenu;

namespace dalvo {

class BackupUi;
struct WindowContext;

class ConfigFileUi : public QObject {
  Q_OBJECT
 public:
  // showConfiguration: shows the target's values in the window (each group's
  // Read Settings and Read Command List); backToDevice: searches the device
  // again (its gating and information field); baseDir: where the file dialogs
  // start.
  ConfigFileUi(WindowContext& ctx, BackupUi& backup, std::function<void()> showConfiguration,
               std::function<void()> backToDevice, std::function<QString()> baseDir, QMenu* menu,
               QObject* parent = nullptr);

  commission::ConfigDocument& document() { return doc_; }

  // Before the window closes: asks before unsaved changes are lost; false
  // keeps the window open.
  bool ConfirmClose();

  // The name shown for the configuration: its file name, or "Untitled configuration".
  QString DisplayName() const;

  // The firmware versions offered for a new configuration (the first is the
  // default; any other can be typed).
  static QStringList OfferedVersions();

 public slots:
  void OnNewConfiguration();
  void OnOpenConfiguration();
  bool OnSaveConfiguration();
  bool OnSaveConfigurationAs();
  void OnWriteIntoConverter();
  void OnCompareWithConverter();
  void OnCloseConfiguration();

 private:
  // After New or Open: file mode's gating, field, title and the values shown.
  void EnterFileMode(const QString& statusText);
  void UpdateTitle();
  // Field 1007: the configuration's name, model and version, "not connected".
  void ShowFileInfo();
  void UpdateActions();
  // True when there is nothing unsaved, or the user agrees to lose it.
  bool MayDiscardChanges();
  // True when no worker job runs (else the busy message).
  bool Idle() const;

  WindowContext& ctx_;
  BackupUi& backup_;
  std::function<void()> showConfiguration_;
  std::function<void()> backToDevice_;
  std::function<QString()> baseDir_;
  commission::ConfigDocument doc_;
  QString deviceTitle_;   // the window's title outside file mode
  QAction* save_ = nullptr;
  QAction* saveAs_ = nullptr;
  QAction* write_ = nullptr;
  QAction* compare_ = nullptr;
  QAction* close_ = nullptr;
};

}  // namespace dalvo
