/*
 * Checks and loads firmware image files without looking inside them. CheckFirmwareFile runs when
 * the user picks a file and tests the encoded name length, the file type and the size in that
 * order, stopping at the first failure. LoadFirmwareImage runs again at each upgrade start and
 * reads the whole file into memory, so a file that changed after it was chosen is caught then. The
 * text functions build the message for each result.
 */
#include "firmware/firmware_image.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>

#include "common/ansi_codec.h"
#include "common/bounded_file.h"
#include "common/visible_text.h"

namespace dalvo {

QString FileNameFromPath(const QString& path) {
  // lastIndexOf gives -1 when there is no separator, so mid(0) keeps the whole text: "a/b.kro"
  // gives "b.kro", and "b.kro" stays "b.kro".
  qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#if defined(Q_OS_WIN)
  // On Windows the later of the two separators wins: "C:\fw/x.kro" gives "x.kro".
  cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
  return path.mid(cut + 1);
}

QByteArray FirmwareNameBytes(const QString& fileName) {
  QByteArray bytes = ToAnsi(fileName);
  bytes.append('\0');
  return bytes;
}

FirmwareChoice CheckFirmwareFile(const QString& path) {
  FirmwareChoice c;
  c.path = path;
  c.name = FileNameFromPath(path);
  c.nameBytes = FirmwareNameBytes(c.name);
  // Minus one leaves out the NUL. A name of 55 code-page bytes (56 with the NUL) passes, and one
  // of 56 fails. The file itself is not touched before this check.
  if (c.nameBytes.size() - 1 > kFirmwareNameMaxBytes) {
    c.result = FirmwareChoice::Result::NameTooLong;
    return c;
  }
  // Only NotRegular is acted on; every other check result goes on to the open attempt.
  const FileCheck check = CheckFileToRead(path, FileKind::Firmware);
  if (check.result == FileCheck::Result::NotRegular) {
    c.result = FirmwareChoice::Result::NotAFile;
    return c;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    c.result = FirmwareChoice::Result::CannotOpen;
    return c;
  }
  // size is stored before the comparison, so a TooLarge result still carries the length for its
  // message. Exactly 1048576 bytes is Ok.
  c.size = f.size();
  c.result = c.size > kFirmwareBufferSize ? FirmwareChoice::Result::TooLarge : FirmwareChoice::Result::Ok;
  return c;
}

FirmwareLoad LoadFirmwareImage(const QString& path) {
  FirmwareLoad load;
  if (CheckFileToRead(path, FileKind::Firmware).result == FileCheck::Result::NotRegular) {
    load.result = FirmwareLoad::Result::NotAFile;
    return load;
  }
  QFile f(path);
  // A failed open keeps the default result, CannotOpen.
  if (!f.open(QIODevice::ReadOnly)) return load;
  load.fileSize = f.size();
  if (load.fileSize > kFirmwareBufferSize) {
    load.result = FirmwareLoad::Result::TooLarge;
    return load;
  }
  load.image.resize(static_cast<size_t>(load.fileSize));
  int64_t got = 0;
  // read may return fewer bytes than asked for, hence the loop. Zero or a negative count (end of
  // file or error) stops it.
  while (got < load.fileSize) {
    const int64_t n = f.read(reinterpret_cast<char*>(load.image.data()) + got, load.fileSize - got);
    if (n <= 0) break;
    got += n;
  }
  // On a short read the image is trimmed to the bytes actually read, which the caller reports
  // against the file size.
  if (got != load.fileSize) {
    load.image.resize(static_cast<size_t>(got));
    load.result = FirmwareLoad::Result::ShortRead;
    return load;
  }
  load.result = FirmwareLoad::Result::Ok;
  return load;
}

QString FirmwareSizeText(int64_t size) {
  // The k value is whole kilobytes rounded down: 1500 bytes gives "=1500=1k".
  return QCoreApplication::translate("Firmware", "Firmware size =%1=%2k").arg(size).arg(size / 1024);
}

QString FirmwareLoadedText(int64_t size) {
  return QCoreApplication::translate("Firmware", "Read firmware file Successfully!\r\n") +
         QCoreApplication::translate("Firmware", "Firmware size= %1 =%2k").arg(size).arg(size / 1024);
}

QString NotAFileText(const QString& path) {
  return FileCheckText(path, FileKind::Firmware, FileCheck{FileCheck::Result::NotRegular, 0});
}

QString ReadFileErrText() { return QCoreApplication::translate("Firmware", "Read File Err！"); }

QString NameTooLongText(const QString& name, int bytes) {
  return QCoreApplication::translate(
             "Firmware",
             "The firmware file name \"%1\" is too long (%2 bytes). The device accepts names of at "
             "most %3 bytes: rename the file and choose it again.")
      .arg(VisibleText(name))
      .arg(bytes)
      .arg(kFirmwareNameMaxBytes);
}

QString ImageTooLargeText(int64_t size) {
  return QCoreApplication::translate(
             "Firmware",
             "The firmware file is too large (%1 bytes). Images of at most %2 bytes (1 MiB) can be "
             "upgraded: is this the right file?")
      .arg(size)
      .arg(kFirmwareBufferSize);
}

QString ShortReadText(int64_t got, int64_t size) {
  return QCoreApplication::translate(
             "Firmware",
             "The firmware file could not be read completely (%1 of %2 bytes). The upgrade was not "
             "started.")
      .arg(got)
      .arg(size);
}

}  // namespace dalvo
