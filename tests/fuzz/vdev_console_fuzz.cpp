// The virtual device's console: the line reader on any input (no line longer
// than the limit, too long lines flagged), and every line applied to a device.
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "virtualdevice/console.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;
using namespace dalvo::vdev;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Timing timing;
  timing.restartDelayMs = 600000;
  timing.offBusMs = 0;
  VirtualDevice device(Identity{}, timing);

  // The whole input as the program's standard input.
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  bool tooLong = false;
  size_t lines = 0;
  while (ReadConsoleLine(stream, &line, &tooLong)) {
    FUZZ_CHECK(line.size() <= kMaxConsoleLine);
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    ++lines;
    FUZZ_CHECK(lines <= size);
    if (tooLong) continue;
    const QString text = QString::fromStdString(line);
    QString reply;
    const QString err = ApplyConsoleCommand(device, text, &reply);
    FUZZ_CHECK(!err.contains(u'\n'));
    // A command that was taken says so (a blank line is no command).
    if (err.isEmpty() && !text.simplified().isEmpty()) FUZZ_CHECK(!reply.isEmpty());
  }

  // The whole input as one line.
  QString reply;
  ApplyConsoleCommand(device, QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                      &reply);
  device.Replug();
  return 0;
}
