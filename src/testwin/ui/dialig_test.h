#pragma once
// The test and debug window: eight DMX faders on a start channel, the set-all
// buttons and the status line; the scene buttons and scene files; the debug
// command sender and the UART-to-DMX command builder.
//
// It only writes the shared DMX state and the run state; the device traffic is
// the worker's (testwin/live_dmx_jobs.h).
#include <QColor>
#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QScrollBar;
class QTimer;

namespace dalvo {

class LevelFader;
class LiveDmxJobs;
struct WindowContext;

class CDialigTest : public QDialog {
  Q_OBJECT

 public:
  CDialigTest(WindowContext& ctx, LiveDmxJobs& jobs, std::function<QString()> sceneFolder,
              std::function<QColor()> background, QWidget* parent = nullptr);
  ~CDialigTest() override;

  // The window's initialisation at each opening: placement, the faders from
  // the kept image and start channel, the run state of the mode, the timer and
  // the debug and builder fields.
  void OnInitDialog();

  // Faders, channel and value labels from the image at the start channel.
  void RefreshFaders();
  // Names fader i (0..7) after the DMX channel it drives.
  void NameFader(int i, int channel);
  void UpdateStatusText();

  LevelFader* fader(int i) const { return m_fader[static_cast<std::size_t>(i)]; }
  QScrollBar* startBar() const { return startBar_; }

 public slots:
  void OnVScroll(int faderIndex, int position);
  void OnHScroll(int position);
  void OnBnClickedFillFromCh1();
  void OnBnClickedFillZero();
  void OnBnClickedFillFull();
  void OnTimer();

  void OnBnClickedRecordScene1() { RecordScene(1); }
  void OnBnClickedRecordScene2() { RecordScene(2); }
  void OnBnClickedRecordScene3() { RecordScene(3); }
  void OnBnClickedRecordScene4() { RecordScene(4); }
  void OnBnClickedRecordScene5() { RecordScene(5); }
  void OnBnClickedRecordScene6() { RecordScene(6); }
  void OnBnClickedSaveScene();
  void OnBnClickedImportScene();

  void OnEnChangeDebugCommand();
  void OnBnClickedSendDebug();
  void OnEnChangeTotalChannels();
  void OnCbnSelchangeStartChannel();
  void OnBnClickedCreateCmd11();

  // Every way of closing (close box, Escape, reject, accept) ends here: the
  // worker goes back to idle.
  void done(int result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void Fill(uint8_t value);
  void RecordScene(int n);
  bool ReceiveMode() const;
  void Message(const QString& text);
  // Sets a fader's position without running the fader rule.
  void PlaceFader(int i, int position);
  QString SceneFolder() const;

  WindowContext& ctx_;
  LiveDmxJobs& jobs_;
  std::function<QString()> sceneFolder_;
  std::function<QColor()> background_;

  std::array<LevelFader*, 8> m_fader{};
  std::array<QLabel*, 8> m_chLabel{};
  std::array<QLabel*, 8> m_valLabel{};
  QScrollBar* startBar_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* timer_ = nullptr;
  bool placing_ = false;   // the program moves a fader or the start bar
  int openListener_ = 0;   // on the device link: the status line follows the device
};

}  // namespace dalvo
