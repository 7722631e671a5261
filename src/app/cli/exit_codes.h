#pragma once
// Exit codes of the commands (dalvo-config COMMAND ...). Scripts rely on them:
// they are listed in the program's --help and in docs/reference.md, and never change
// meaning.
namespace dalvo::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 2,           // bad command, option or argument; factory-reset without --yes
  kExitNoDevice = 3,        // no device found, or the picked one is not there
  kExitSeveralDevices = 4,  // several devices found and none picked
  kExitNoAccess = 5,        // the device is there but cannot be opened
  kExitCommunication = 6,   // no answer, a damaged answer, a time-out
  kExitRefused = 7,         // the device answered with an error status
  kExitFile = 8,            // a file cannot be read or written, or does not check
  kExitForeignModel = 9,    // restore: the backup comes from another model (--force)
  kExitVerifyFailed = 10,   // the read-back differs from what was written
  kExitIncomplete = 11,     // command lines came back only in part (backup, read-list,
                            // restore's verify), or restore of a backup marked so (--force)
  kExitInterrupted = 130,   // SIGINT: the running job was cancelled
};

// The word --json gives for a failure's kind ("communication", ...).
const char* ExitKind(int code);

}  // namespace dalvo::cli
