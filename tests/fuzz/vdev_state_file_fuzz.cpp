// The virtual device's state file: any file is either refused with a reason or
// read into a state that saves and reads back unchanged.
#include "fuzz_support.h"
#include "virtualdevice/state_file.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;
using namespace dalvo::vdev;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::ScratchPath("state.json");
  const QString savedPath = fuzz::ScratchPath("saved.json");
  fuzz::WriteBytes(path, data, size);
  StoredState state = StoredState::Factory();
  state.serial[0] ^= 0xFF;   // not a state a file can leave behind by accident
  const StoredState before = state;
  QString error;
  if (!LoadStateFile(path, &state, &error)) {
    FUZZ_CHECK(!error.isEmpty() && state == before);
    return 0;
  }
  QString saveError;
  FUZZ_CHECK(SaveStateFile(savedPath, state, &saveError));
  StoredState again;
  FUZZ_CHECK(LoadStateFile(savedPath, &again, &error));
  FUZZ_CHECK(again == state);
  return 0;
}
