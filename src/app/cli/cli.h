#pragma once
// The commands of dalvo-config (dalvo-config COMMAND [options]): they run
// without a window and without a display, for scripts and for commissioning
// many converters one after the other.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "device/hid_transport.h"

namespace dalvo::cli {

// True when the arguments (the program's name first) name a command, i.e.
// hold an argument that is not an option or an option's value.
bool IsCommandLine(const QStringList& arguments);

// The commands and the exit codes, for the program's --help.
QString CommandsHelp();

// Runs the command the arguments name (a QCoreApplication exists) and returns
// the process exit code.
int RunCommand(const QStringList& arguments);

// The same with another transport in place of USB (hidapi): what a command
// without --device tcp:... works on. Tests run commands on emulated converters
// on an in-process bus with it.
using TransportFactory = std::function<std::unique_ptr<HidTransport>()>;
int RunCommand(const QStringList& arguments, const TransportFactory& usbTransport);

}  // namespace dalvo::cli
