/*
 * Tests the handling of a chosen firmware file: taking the file name from a path, checking a
 * chosen file's name length, size and kind, loading its bytes, and the texts shown to the user.
 * The name length is counted in bytes of the ANSI code page with the terminating NUL, so the code
 * page is set before the checks. Files that are not regular files are refused by both the check
 * and the load.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "common/ansi_codec.h"
#include "firmware/firmware_image.h"

namespace dalvo {
namespace {

// A path ending in a separator yields an empty name. On Windows both slash kinds separate, so the
// last one of either kind wins.
TEST(FirmwareImage, FileNameIsTheTextAfterTheLastSeparator) {
  EXPECT_EQ(FileNameFromPath("/home/u/fw/fw1.kro"), "fw1.kro");
  EXPECT_EQ(FileNameFromPath("fw1.kro"), "fw1.kro");
  EXPECT_EQ(FileNameFromPath("/a/b/"), "");
#if defined(Q_OS_WIN)
  EXPECT_EQ(FileNameFromPath("C:\\fw\\fw1.kro"), "fw1.kro");
  EXPECT_EQ(FileNameFromPath("C:\\fw/sub\\Lum-Ser.KRO"), "Lum-Ser.KRO");
#else
  // A backslash is an ordinary character of a file name here.
  EXPECT_EQ(FileNameFromPath("/fw/a\\b.kro"), "a\\b.kro");
#endif
}

TEST(FirmwareImage, ChoiceChecksNameLengthOpeningAndSize) {
  QTemporaryDir dir;
  auto make = [&](const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.resize(size);
    return path;
  };
  struct Case {
    QString name;
    qint64 size;
    FirmwareChoice::Result result;
    int nameLen;   // bytes with the NUL
  };
  // 51 letters plus ".kro" are 55 bytes, 56 with the NUL, and are taken; one more letter makes 57
  // and is refused, so 56 bytes with the NUL is the largest accepted name.
  const QString name55 = QString(51, 'a') + ".kro";   // 55 bytes
  const QString name56 = QString(52, 'a') + ".kro";
  const Case cases[] = {
      {"fw1.kro", 40960, FirmwareChoice::Result::Ok, 8},
      {"empty.kro", 0, FirmwareChoice::Result::Ok, 10},
      {"max.kro", kFirmwareBufferSize, FirmwareChoice::Result::Ok, 8},
      {"big.kro", kFirmwareBufferSize + 1, FirmwareChoice::Result::TooLarge, 8},
      {name55, 10, FirmwareChoice::Result::Ok, 56},
      {name56, 10, FirmwareChoice::Result::NameTooLong, 57},
      // Two bytes a character in the code page: 26 of them and ".kro" are 56 bytes.
      {QString(26, QChar(0x706F)) + ".kro", 10, FirmwareChoice::Result::NameTooLong, 57},
  };
  // Set before the loop so the two-byte characters below count as 2 bytes each: 26 × 2 + 4 = 56,
  // plus the NUL gives 57.
  SetAnsiCodePageName("GBK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const FirmwareChoice choice = CheckFirmwareFile(make(c.name, c.size));
    EXPECT_EQ(choice.result, c.result);
    EXPECT_EQ(choice.name, c.name);
    // The byte form of the name is checked only for names that were not refused for length.
    if (c.result != FirmwareChoice::Result::NameTooLong) {
      EXPECT_EQ(choice.nameBytes.size(), c.nameLen);
      EXPECT_EQ(choice.nameBytes.back(), '\0');
    }
  }
  // A file that does not exist is CannotOpen, not NotAFile.
  EXPECT_EQ(CheckFirmwareFile(dir.filePath("missing.kro")).result, FirmwareChoice::Result::CannotOpen);
}

TEST(FirmwareImage, LoadReadsTheWholeFileAndTexts) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Lum-Ser.kro");
  QByteArray bytes;
  // 1023 bytes is one short of 1024, so the size text below rounds down to 0k.
  for (int i = 0; i < 1023; ++i) bytes.append(static_cast<char>(i * 13));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  const FirmwareLoad load = LoadFirmwareImage(path);
  ASSERT_EQ(load.result, FirmwareLoad::Result::Ok);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(load.image.data()), 1023), bytes);
  EXPECT_EQ(LoadFirmwareImage(dir.filePath("none.kro")).result, FirmwareLoad::Result::CannotOpen);

  // The k figure is the size divided by 1024, rounded down: 40960 gives 40 and 1023 gives 0.
  EXPECT_EQ(FirmwareSizeText(40960), "Firmware size =40960=40k");
  EXPECT_EQ(FirmwareSizeText(1023), "Firmware size =1023=0k");
  EXPECT_EQ(FirmwareLoadedText(40960), "Read firmware file Successfully!\r\nFirmware size= 40960 =40k");
}

TEST(FirmwareImage, AFileThatIsNoRegularFileIsRefusedBeforeItIsOpened) {
  QTemporaryDir dir;
  // A pipe would hold the window or the command in its open until a writer came.
  QStringList paths{dir.path()};
#if defined(Q_OS_UNIX)
  const QString fifo = dir.filePath("Lum-Ser.kro");
  // A named pipe with the firmware extension; /dev/zero adds a character device, and the directory
  // itself is the third case.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  paths << fifo << QStringLiteral("/dev/zero");
#endif
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(CheckFirmwareFile(path).result, FirmwareChoice::Result::NotAFile);
    const FirmwareLoad load = LoadFirmwareImage(path);
    EXPECT_EQ(load.result, FirmwareLoad::Result::NotAFile);
    // A refused load leaves the image empty.
    EXPECT_TRUE(load.image.empty());
    EXPECT_TRUE(NotAFileText(path).contains(path));
  }
  // The name as shown, with visible escapes.
  const QString text = NameTooLongText(QStringLiteral("Lum-Ser\x1B]0;x\x07.kro"), 70);
  // Control characters in a name are written as visible \x escapes rather than passed through.
  EXPECT_FALSE(text.contains(QChar(0x1B)));
  EXPECT_TRUE(text.contains(QStringLiteral("Lum-Ser\\x1B]0;x\\x07.kro"))) << text.toStdString();
}

}  // namespace
}  // namespace dalvo
