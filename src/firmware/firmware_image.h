#pragma once
// Firmware image files (".kro"): the tool does not look inside an image. It
// keeps the chosen file's path, the file name as the device's loader gets it
// (in the tool's ANSI code page, closed by a NUL), and loads the bytes at every
// start of an upgrade.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace dalvo {

// Largest image the tool upgrades (the loader's image buffer).
constexpr uint32_t kFirmwareBufferSize = 1048576;
// The start packet carries 4 size bytes and at most 56 name bytes, NUL included.
constexpr int kFirmwareNameMaxBytes = 55;

// The text after the last path separator ('/'; on Windows also '\').
QString FileNameFromPath(const QString& path);

// The name as the start packet carries it: the code-page bytes and one NUL.
QByteArray FirmwareNameBytes(const QString& fileName);

// A file the user picked, as checked when it is chosen.
struct FirmwareChoice {
  // NotAFile: a folder, a device or a pipe, refused before it is opened.
  enum class Result { Ok, NameTooLong, CannotOpen, TooLarge, NotAFile };
  Result result = Result::CannotOpen;
  QString path;
  QString name;            // FileNameFromPath(path)
  QByteArray nameBytes;    // FirmwareNameBytes(name)
  int64_t size = 0;        // file length (when it could be opened)
};
FirmwareChoice CheckFirmwareFile(const QString& path);

// The image loaded at the start of an upgrade.
struct FirmwareLoad {
  enum class Result { Ok, CannotOpen, TooLarge, ShortRead, NotAFile };
  Result result = Result::CannotOpen;
  int64_t fileSize = 0;          // the file's length
  std::vector<uint8_t> image;    // the bytes read (all of them when Ok)
};
FirmwareLoad LoadFirmwareImage(const QString& path);

// Texts of the image handling.
QString FirmwareSizeText(int64_t size);        // "Firmware size =%d=%dk" (when chosen)
QString FirmwareLoadedText(int64_t size);      // "Read firmware file Successfully!..." (at the start)
QString ReadFileErrText();                     // "Read File Err！"
QString NameTooLongText(const QString& name, int bytes);
QString ImageTooLargeText(int64_t size);
QString ShortReadText(int64_t got, int64_t size);
QString NotAFileText(const QString& path);     // names the file

}  // namespace dalvo
