#pragma once
// The main window of the tool: every numbered control in its group, the
// start-up sequence, the skins and chrome, and the converters. The handlers of
// the settings groups, the command list and the device commands live in the
// subsystems' UI controllers, which the window creates and wires to its controls.
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <array>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <vector>

#include "common/app_paths.h"
#include "common/pacing.h"
#include "device/app_state.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame_trace.h"
#include "device/ui/window_context.h"

class QProgressBar;
class QScrollArea;

namespace dalvo {

class UserDialogs;
class QtUserDialogs;
class StatusLine;
class UnsavedChanges;

struct DlgOptions {
  std::unique_ptr<HidTransport> transport;  // null: USB through hidapi
  UserDialogs* dialogs = nullptr;           // null: the real Qt dialogs
  double pacingScale = 1.0;                 // tests shorten the waits
  QString baseDir;                          // empty: the current folder at start
  // Where Setting.ini, the scenes and the file dialogs are; when its
  // settingsDir is empty, everything is in baseDir (portable use, tests).
  AppPaths paths;
  // Shown in a message box at the end of start-up (an old Setting.ini copied).
  QString startupNote;
  // A frame trace opened from the command line (--trace, DALVO_TRACE); the
  // window's link writes to it from the start. Null: no trace.
  std::unique_ptr<FrameTrace> trace;
};

class CDalvoDlg : public QMainWindow {
  Q_OBJECT

 public:
  explicit CDalvoDlg(DlgOptions options, QWidget* parent = nullptr);
  ~CDalvoDlg() override;

  // The start-up sequence (the dialog's initialisation); call once before show().
  // The device steps (the search, the worker, the read of the device's
  // settings, a note about an older Setting.ini) run at once (Now), or, for the
  // program's own start, once the window has been painted for the first time
  // (AfterFirstPaint): the window shows without waiting for the device.
  enum class DeviceSteps { Now, AfterFirstPaint };
  void Startup(DeviceSteps when = DeviceSteps::Now);
  // Whether the device steps have run.
  bool deviceStepsDone() const { return deviceStepsDone_; }

  WindowContext& context() { return ctx_; }
  DeviceLink& link() { return link_; }
  DeviceWorker& worker() { return worker_; }
  AppState& state() { return state_; }
  Pacing& pacing() { return pacing_; }

  // Members other parts of the program read. m_baseDir: where the file
  // dialogs start (CmdList/ below it); m_settingsDir: the folder of
  // Setting.ini; m_sceneDir: the scene files. In portable use all three are the
  // start folder (m_sceneDir its Scene/).
  QString m_baseDir;
  QString m_settingsDir;
  QString m_sceneDir;
  uint8_t m_skin = 3;
  QProgressBar* m_progress = nullptr;

  QScrollArea* scrollArea() const { return scroll_; }
  StatusLine* statusLine() const { return statusLine_; }
  UnsavedChanges& unsaved() { return *unsaved_; }

  // The question before closing with unsaved edits (what holds them given).
  static QString UnsavedCloseText(const QString& what);

 public slots:
  void OnCbnSelchangeSkin(int index);
  // Keeps the chosen language in Setting.ini; it takes effect at the next start.
  void OnLanguageChosen(int index);
  void OnBnClickedMoveWindow();
  void OnEnChangeDecValue();
  void OnEnChangeCharString();
  void ShowAboutBox();
  // Opens the user guide in the window's language (Help menu).
  void ShowUserGuide();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  // How the groups stand: as wide as the screen allows (serial and switch
  // groups side by side), the switch group under the serial group, or every
  // group in one column (with the right-hand column last).
  enum class Arrangement { Wide, Stacked, OneColumn };
  Arrangement ArrangementFor(QSize room) const;
  void ArrangeGroups(Arrangement arrangement);
  // Tooltips on the controls and mnemonics on the main buttons.
  void AddHelp();
  // Keeps the window, frame included, inside the work area of its screen.
  void FitToWorkArea();
  void CreateSubsystems();
  void ApplySkin();
  void PlaceWindow();

  Pacing pacing_;
  std::unique_ptr<QtUserDialogs> ownDialogs_;
  DeviceLink link_;
  DeviceWorker worker_;
  AppState state_;
  WindowContext ctx_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  // serial, switch, list, byte stream, Modbus master, right-hand column
  std::array<QWidget*, 6> groups_{};
  std::optional<Arrangement> arrangement_;
  StatusLine* statusLine_ = nullptr;
  UnsavedChanges* unsaved_ = nullptr;
  // Asks about unsaved edits before the window closes; false: stay open.
  bool ConfirmCloseUnsaved();
  bool started_ = false;
  void RunDeviceSteps();
  bool deviceStepsDone_ = false;
  bool createSettingsDir_ = false;  // installed: Setting.ini's folder may not exist yet
  QString startupNote_;

  // The subsystems' UI controllers (created by CreateSubsystems) and the
  // start-up steps they carry out.
  std::vector<std::unique_ptr<QObject>> controllers_;
  std::function<void()> setUpCommandList_;   // step 12
  std::function<bool()> registerNotifications_;  // step 26
  std::function<void()> findDevice_;         // step 27
  std::function<void()> readSettings_;       // step 31
  // Asked before the window closes (an upgrade in progress); all must agree.
  std::vector<std::function<bool()>> closeGuards_;
  // "Save" before closing, for each area with unsaved edits: saves the list
  // to a file, sends a settings group to the device (the area is clean after
  // it when that worked).
  std::map<int, std::function<void()>> savers_;
  // Keeps steps 27 and 31 for when the transport's first search has ended;
  // false when they can run at once.
  std::function<bool(std::function<void()>)> deferFirstSearch_;
};

// The transport of the program when none is given: USB through hidapi.
std::unique_ptr<HidTransport> MakeDefaultTransport();

// The window's caption.
QString MainWindowTitle();

}  // namespace dalvo
