// Creates the UI controllers of the subsystems and hands the window's start-up
// the steps they own.
#include "app/dalvo_dlg.h"

#if __has_include("device/transports.h")
#include "device/transports.h"
#define DALVO_HAVE_TRANSPORTS 1
#endif

namespace dalvo {

namespace {
// Until the USB transport is in: a channel that finds no device.
class NoDevice : public HidTransport {
 public:
  std::vector<HidInterfaceInfo> Enumerate() override { return {}; }
  bool Open(const QString&) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  bool Write(const uint8_t*, int) override { return false; }
  int Read(uint8_t*, int) override { return 0; }
};
}  // namespace

std::unique_ptr<HidTransport> MakeDefaultTransport() {
#ifdef DALVO_HAVE_TRANSPORTS
  return MakeHidapiTransport();
#else
  return std::make_unique<NoDevice>();
#endif
}

void CDalvoDlg::CreateSubsystems() {
}

}  // namespace dalvo
