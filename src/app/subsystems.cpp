// Creates the UI controllers of the subsystems and hands the window's start-up
// the steps they own.
#include "app/dalvo_dlg.h"

namespace dalvo {

std::unique_ptr<HidTransport> MakeDefaultTransport() {
  return nullptr;
}

void CDalvoDlg::CreateSubsystems() {
}

}  // namespace dalvo
