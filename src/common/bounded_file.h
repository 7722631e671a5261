#pragma once
// Every file the tool reads is checked before a byte of it is read: it must be
// a regular file (not a folder, a device such as /dev/zero, or a pipe that
// would block the reader), and no larger than its kind of file can sensibly
// be. What is read is bounded too, so a file that grows after the check is
// refused rather than read without end.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace dalvo {

enum class FileKind {
  Backup,         // a whole-device backup
  CommandList,    // a command list file
  SettingsGroup,  // the file of "write GROUP FILE" (a whole backup serves too)
  Settings,       // the tool's own Setting.ini
  Scene,          // a scene file (of which only the first 513 bytes are used)
  Firmware,       // a firmware image
  DeviceState,    // the virtual device's state file
};

// The largest file of a kind that is read, in bytes: 256 KiB for the INI
// files (backup, command list, settings group, Setting.ini), 1 MiB for scenes,
// firmware images and the virtual device's state file.
int64_t MaxFileSize(FileKind kind);

struct FileCheck {
  enum class Result { Ok, Missing, NotRegular, TooLarge };
  Result result = Result::Missing;
  int64_t size = 0;   // the size found (for TooLarge: the file's size)
  bool ok() const { return result == Result::Ok; }
};

// Checks the file at path for reading as a file of that kind.
FileCheck CheckFileToRead(const QString& path, FileKind kind);

// The message for a refusal, naming the file (its path with visible escapes).
QString FileCheckText(const QString& path, FileKind kind, const FileCheck& check);

// Reads the whole file after the check. False, with a message naming the file
// in *error, when it is refused or cannot be opened or read.
bool ReadBoundedFile(const QString& path, FileKind kind, QByteArray* data, QString* error = nullptr);

}  // namespace dalvo
