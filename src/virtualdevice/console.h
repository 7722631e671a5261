#pragma once
// The virtual device's console: one line changes a fault or the state of a
// running device ("unplug 1500", "drop 3", "signal off", "input 1 255", ...).
#include <QString>
#include <cstddef>
#include <istream>
#include <string>

#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {

// Applies one console line. Returns an empty text on success and a one-line
// error otherwise; *reply (if given) receives what a successful command prints.
QString ApplyConsoleCommand(VirtualDevice& device, const QString& line, QString* reply = nullptr);

// The list of console commands, as --help and "help" print it.
QString ConsoleHelp();

// Longest console line taken; a longer one is refused ("line too long").
constexpr std::size_t kMaxConsoleLine = 4096;
// Reads one line of at most kMaxConsoleLine characters from in, without its
// line end. The rest of a longer line is read and dropped, and *tooLong set.
// Returns false at the end of input.
bool ReadConsoleLine(std::istream& in, std::string* line, bool* tooLong);

// Number parsing shared with the command line: decimal, or hexadecimal with 0x.
bool ParseNumber(const QString& text, long long min, long long max, long long* value);

}  // namespace dalvo::vdev
