#pragma once
// The tool's real main window for the widget tests: on the transport given,
// with the test's dialogs, folder and pace, built (MakeWindow) or also started
// up as the program does (StartWindow).
#include <QString>
#include <memory>

#include "app/dalvo_dlg.h"

namespace dalvo::test {

// The pace of the in-process tests; over a real socket the waits stay real (1.0).
constexpr double kTestPace = 0.05;

// transport null: USB through hidapi. The window's waits run at pacingScale.
inline std::unique_ptr<CDalvoDlg> MakeWindow(std::unique_ptr<HidTransport> transport, UserDialogs* dialogs,
                                             const QString& baseDir, double pacingScale = kTestPace,
                                             std::unique_ptr<FrameTrace> trace = nullptr) {
  DlgOptions o;
  o.transport = std::move(transport);
  o.dialogs = dialogs;
  o.pacingScale = pacingScale;
  o.baseDir = baseDir;
  o.trace = std::move(trace);
  return std::make_unique<CDalvoDlg>(std::move(o));
}

inline std::unique_ptr<CDalvoDlg> StartWindow(std::unique_ptr<HidTransport> transport, UserDialogs* dialogs,
                                              const QString& baseDir, double pacingScale = kTestPace,
                                              std::unique_ptr<FrameTrace> trace = nullptr) {
  auto dlg = MakeWindow(std::move(transport), dialogs, baseDir, pacingScale, std::move(trace));
  dlg->Startup();
  return dlg;
}

}  // namespace dalvo::test
