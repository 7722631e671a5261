#pragma once
// The tool's real main window for the widget tests: on the transport given,
// with the test's dialogs, folder and pace, started up as the program does.
#include <QString>
#include <memory>

#include "app/dalvo_dlg.h"

namespace dalvo::test {

inline std::unique_ptr<CDalvoDlg> StartWindow(std::unique_ptr<HidTransport> transport, UserDialogs* dialogs,
                                              const QString& baseDir, double pacingScale) {
  DlgOptions o;
  o.transport = std::move(transport);
  o.dialogs = dialogs;
  o.pacingScale = pacingScale;
  o.baseDir = baseDir;
  auto dlg = std::make_unique<CDalvoDlg>(std::move(o));
  dlg->Startup();
  return dlg;
}

}  // namespace dalvo::test
