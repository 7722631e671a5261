#pragma once
// The main window's side of the test window: its button "Open \n Test and
// Debug Window...", the live DMX jobs on the worker, and the window itself
// (one instance, shown again at each opening).
#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

#include "testwin/live_dmx_jobs.h"

namespace dalvo {

class CDialigTest;
struct WindowContext;

class TestWindowUi : public QObject {
  Q_OBJECT
 public:
  // sceneDir: the folder of the scene files (the start folder's "Scene" in
  // portable use);
  // background: the fill of the window for the main window's skin (invalid: none).
  TestWindowUi(WindowContext& ctx, std::function<QString()> sceneDir, std::function<QColor()> background);
  ~TestWindowUi() override;

  LiveDmxJobs& jobs() { return jobs_; }
  CDialigTest* testWindow() const { return m_testWindow.get(); }

 public slots:
  void OnBnClickedOpenTestWindow();

 private:
  WindowContext& ctx_;
  LiveDmxJobs jobs_;
  std::function<QString()> sceneDir_;
  std::function<QColor()> background_;
  std::unique_ptr<CDialigTest> m_testWindow;
  int openings_ = 0;   // a late return to idle belongs to one opening
};

}  // namespace dalvo
