/*
 * Sets a size limit for each kind of file, checks a file against that limit and reads it with the
 * limit enforced. CheckFileToRead sorts a path into missing, not a regular file, too large, or
 * fine; FileCheckText turns that result into a message naming the file. ReadBoundedFile runs the
 * check, opens the file and reads at most one byte past the limit, so a file that grew after the
 * check is still refused.
 */
#include "common/bounded_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "common/visible_text.h"

namespace dalvo {

namespace {

constexpr int64_t kKiB = 1024;

QString KindName(FileKind kind) {
  // The return after the switch covers a value outside the enumerators.
  switch (kind) {
    case FileKind::Backup: return QCoreApplication::translate("Files", "a device backup");
    case FileKind::CommandList: return QCoreApplication::translate("Files", "a command list");
    case FileKind::SettingsGroup: return QCoreApplication::translate("Files", "a settings file");
    case FileKind::Settings: return QCoreApplication::translate("Files", "the tool's settings");
    case FileKind::Scene: return QCoreApplication::translate("Files", "a scene file");
    case FileKind::Firmware: return QCoreApplication::translate("Files", "a firmware image");
    case FileKind::DeviceState: return QCoreApplication::translate("Files", "a device state file");
  }
  return {};
}

}  // namespace

// The check, the bounded read and the TooLarge message all take the limit from here, so the number
// shown to the user is the one enforced.
int64_t MaxFileSize(FileKind kind) {
  switch (kind) {
    // A backup or a list written by the tool is below 48 KiB, in UTF-16 too;
    // the room above that is for what people add by hand.
    case FileKind::Backup:
    case FileKind::CommandList:
    case FileKind::SettingsGroup:
    case FileKind::Settings:
      return 256 * kKiB;
    case FileKind::Firmware:      // the device's image buffer
    case FileKind::Scene:         // 513 bytes are read; anything larger is no scene
    case FileKind::DeviceState:
      return 1024 * kKiB;
  }
  return 256 * kKiB;
}

FileCheck CheckFileToRead(const QString& path, FileKind kind) {
  FileCheck c;
  const QFileInfo info(path);   // follows links: the file they lead to counts
  // An empty path and a path with nothing there both keep the default result, Missing, with size
  // 0.
  if (path.isEmpty() || !info.exists()) return c;
  if (!info.isFile()) {
    c.result = FileCheck::Result::NotRegular;
    return c;
  }
  c.size = info.size();
  // The limit is inclusive: a backup of exactly 262144 bytes is Ok, and one of 262145 bytes is
  // TooLarge.
  c.result = c.size > MaxFileSize(kind) ? FileCheck::Result::TooLarge : FileCheck::Result::Ok;
  return c;
}

QString FileCheckText(const QString& path, FileKind kind, const FileCheck& check) {
  const QString name = VisibleText(path);
  switch (check.result) {
    // Ok has no message, so a caller may call this for any result and show what it gets.
    case FileCheck::Result::Ok: return {};
    case FileCheck::Result::Missing:
      return QCoreApplication::translate("Files", "The file %1 does not exist.").arg(name);
    case FileCheck::Result::NotRegular:
      return QCoreApplication::translate("Files", "%1 is not a regular file (a folder, a device or a pipe): it was not read.")
          .arg(name);
    case FileCheck::Result::TooLarge:
      return QCoreApplication::translate("Files", "The file %1 is too large for %2 (%3 bytes; at most %4 are read): it was not read.")
          .arg(name, KindName(kind))
          .arg(check.size)
          .arg(MaxFileSize(kind));
  }
  return {};
}

bool ReadBoundedFile(const QString& path, FileKind kind, QByteArray* data, QString* error) {
  const FileCheck check = CheckFileToRead(path, kind);
  if (!check.ok()) {
    if (error) *error = FileCheckText(path, kind, check);
    return false;
  }
  QFile f(path);
  // A sequential device cannot be bounded by its size, so it is refused even when the earlier
  // check passed, for instance when the file was replaced in between.
  if (!f.open(QIODevice::ReadOnly) || f.isSequential()) {
    if (error) *error = QCoreApplication::translate("Files", "The file %1 cannot be read.").arg(VisibleText(path));
    return false;
  }
  // One byte more than the limit tells a file that grew since the check.
  const int64_t max = MaxFileSize(kind);
  // For a backup the limit is 262144, so up to 262145 bytes are asked for; getting all of them
  // means the file grew past the limit.
  QByteArray bytes = f.read(max + 1);
  if (bytes.size() > max) {
    // The size reported is the larger of what the file now says and what was read.
    FileCheck grown{FileCheck::Result::TooLarge, std::max<int64_t>(f.size(), bytes.size())};
    if (error) *error = FileCheckText(path, kind, grown);
    return false;
  }
  // A read error is reported as a whole failure, so partial data is never handed back.
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = QCoreApplication::translate("Files", "The file %1 cannot be read.").arg(VisibleText(path));
    return false;
  }
  *data = std::move(bytes);
  // *data is set only on success; on every refusal it is left untouched.
  return true;
}

}  // namespace dalvo
