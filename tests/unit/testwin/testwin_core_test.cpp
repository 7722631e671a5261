// Scene files, the UART-to-DMX command and its text, the DMX write payload and
// the answer to a DMX read, byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "device/app_state.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "testwin/live_dmx_jobs.h"
#include "testwin/scene_file.h"
#include "testwin/uart_to_dmx.h"

namespace dalvo {
namespace {

using Bytes = std::vector<uint8_t>;

// An empty array on a failed open makes the comparisons fail instead of reading nothing silently.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT here leaves only this helper, so the calling test goes on after a failed write.
void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(data), data.size());
}

// Copies the atomic channels into plain bytes so that whole images can be compared with EXPECT_EQ.
Bytes Image(const AppState& s) {
  Bytes out;
  for (const auto& v : s.dmx) out.push_back(v.load());
  return out;
}

// --- scene files --------------------------------------------------------------

TEST(SceneFile, SavesFFThenTheImageAndLoadsItBackUnchanged) {
  // The file is one 0xFF byte followed by the 512 channels, so channel index i lands at file
  // offset i + 1 (dmx[511] is byte 512). The 0x0A, 0x1A and 0x0D values show the bytes are written
  // untranslated.
  QTemporaryDir dir;
  AppState s;
  s.dmx[0] = 0x10;
  s.dmx[511] = 0x20;
  s.dmx[5] = 0x0A;   // no line-end ...
  s.dmx[6] = 0x1A;   // ... or end-of-file translation
  s.dmx[7] = 0x0D;
  const QString path = dir.filePath("show.dmx");
  ASSERT_TRUE(SaveSceneFile(path, s.dmx));

  QByteArray expected(513, '\0');
  expected[0] = char(0xFF);
  expected[1] = 0x10;
  expected[6] = 0x0A;
  expected[7] = 0x1A;
  expected[8] = 0x0D;
  expected[512] = 0x20;
  EXPECT_EQ(ReadAll(path), expected);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"show.dmx"});   // no temporary left

  AppState loaded;
  // Filling with 0x77 first proves that loading replaces all 512 channels.
  for (auto& v : loaded.dmx) v = 0x77;
  EXPECT_EQ(LoadSceneFile(path, loaded.dmx), 512);
  EXPECT_EQ(Image(loaded), Image(s));
}

TEST(SceneFile, ShortFileReplacesOnlyTheChannelsItHoldsAndLongFileIsCutAt512) {
  QTemporaryDir dir;
  AppState s;
  for (auto& v : s.dmx) v = 0x55;

  QByteArray shortFile(101, '\x01');
  // The first file byte is skipped, so 101 bytes give 100 channels, and channels 101 to 512 keep
  // 0x55.
  shortFile[0] = 0x00;   // the first byte is not tested
  WriteAll(dir.filePath("short.dmx"), shortFile);
  EXPECT_EQ(LoadSceneFile(dir.filePath("short.dmx"), s.dmx), 100);
  const Bytes image = Image(s);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 100), Bytes(100, 0x01));
  EXPECT_EQ(Bytes(image.begin() + 100, image.end()), Bytes(412, 0x55));

  QByteArray longFile(600, '\x02');
  // File offset 512 is channel 512 (dmx[511]). Bytes beyond it are ignored, and the count stays at
  // 512.
  longFile[512] = 0x03;   // channel 512
  WriteAll(dir.filePath("long.bin"), longFile);
  EXPECT_EQ(LoadSceneFile(dir.filePath("long.bin"), s.dmx), 512);
  EXPECT_EQ(s.dmx[510].load(), 0x02);
  EXPECT_EQ(s.dmx[511].load(), 0x03);

  EXPECT_EQ(LoadSceneFile(dir.filePath("missing.dmx"), s.dmx), -1);
  // A missing file changes nothing; 0x02 is still left from the long file.
  EXPECT_EQ(s.dmx[0].load(), 0x02);
}

// Each refused path returns -1 with its name in the error text, and no channel changes. The large
// file is 1 MiB plus one byte.
TEST(SceneFile, APipeADeviceOrAFileFarTooLargeIsRefusedNamingIt) {
  QTemporaryDir dir;
  AppState s;
  for (auto& v : s.dmx) v = 0x55;
  const QString large = dir.filePath("video.dmx");
  {
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(1024 * 1024 + 1));
  }
  QStringList paths{large};
#if defined(Q_OS_UNIX)
  const QString fifo = dir.filePath("pipe.dmx");   // opening it would hang the window
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  paths << fifo << QStringLiteral("/dev/zero");
#endif
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    QString error;
    EXPECT_EQ(LoadSceneFile(path, s.dmx, &error), -1);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
  }
  EXPECT_EQ(s.dmx[0].load(), 0x55);
  // A file that merely cannot be opened says nothing (the scene is sent all the same).
  QString error;
  // Only a file that cannot be opened leaves the error empty.
  EXPECT_EQ(LoadSceneFile(dir.filePath("missing.dmx"), s.dmx, &error), -1);
  EXPECT_TRUE(error.isEmpty());
}

TEST(SceneFile, FailedSaveReportsAndLeavesNothingBehind) {
  QTemporaryDir dir;
  AppState s;
  QString error;
  EXPECT_FALSE(SaveSceneFile(dir.filePath("no/such/folder/a.dmx"), s.dmx, &error));
  EXPECT_FALSE(error.isEmpty());
  // A folder of that name cannot be replaced: it stays, and no temporary is left.
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.dmx"));
  EXPECT_FALSE(SaveSceneFile(dir.filePath("taken.dmx"), s.dmx));
  EXPECT_TRUE(QFileInfo(dir.filePath("taken.dmx")).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"taken.dmx"});
}

TEST(SceneFile, DmxIsAppendedUnlessTheExtensionIsExactlyDmx) {
  // The test for ".dmx" is case-sensitive and looks only at the last suffix of the file name,
  // never at dots in folder names. A trailing dot therefore gives "..dmx".
  const std::pair<QString, QString> cases[] = {
      {"/s/show", "/s/show.dmx"},           {"/s/show.DMX", "/s/show.DMX.dmx"},
      {"/s/a.txt", "/s/a.txt.dmx"},         {"/s/a.dmx", "/s/a.dmx"},
      {"/s.v2/show", "/s.v2/show.dmx"},     {"/s/show.", "/s/show..dmx"},
      {"/s/x.dmx.bak", "/s/x.dmx.bak.dmx"},
  };
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(SceneSavePath(chosen), saved) << chosen.toStdString();
}

// --- the UART-to-DMX command ------------------------------------------------------

TEST(UartToDmxCommand, ChecksAndModeBytes) {
  // Calls use address 1 and start 1 with 2 values. After the mode byte comes a 16-bit count of the
  // following bytes up to the check: 7 = 1 zero byte + 2 start + 2 count + 2 values. Then come the
  // zero byte, start and count, each big-endian.
  const uint8_t values[] = {0x10, 0x20};
  const Bytes head{0xA5, 0xAA, 0x01, 0x11};
  const Bytes body{0x00, 0x07, 0x00, 0x00, 0x01, 0x00, 0x02, 0x10, 0x20};
  struct Case {
    const char* name;
    uint8_t mode;
    Bytes check;
  } cases[] = {
      {"16-bit sum", 0x01, {0x00, 0x4D}},
      {"Modbus CRC, low byte first", 0x02, {0xB9, 0xC9}},
      {"no check keeps the sum", 0x00, {0x00, 0x4C}},
      {"sum and ask", 0x81, {0x00, 0xCD}},
  };
  for (const auto& c : cases) {
    Bytes expected = head;
    expected.push_back(c.mode);
    expected.insert(expected.end(), body.begin(), body.end());
    expected.insert(expected.end(), c.check.begin(), c.check.end());
    EXPECT_EQ(BuildUartToDmxCommand(1, c.mode, 1, 2, values), expected) << c.name;
  }
  // Each byte is shown as two upper-case hex digits and a space, and a line ends with "\r\n" after
  // every 16 bytes.
  EXPECT_EQ(UartCommandText(BuildUartToDmxCommand(1, 1, 1, 2, values)),
            QString("A5 AA 01 11 01 00 07 00 00 01 00 02 10 20 00 4D \r\n"));
}

TEST(UartToDmxCommand, SumWrapsAt16BitsAndLongCommandsBreakEvery16Bytes) {
  Bytes values(512, 0xFF);
  values[0] = 0x01;
  const Bytes cmd = BuildUartToDmxCommand(0xFF, 1, 1, 512, values);
  // 526 = 12 header and field bytes + 512 values + 2 check bytes.
  ASSERT_EQ(cmd.size(), 526u);
  EXPECT_EQ(Bytes(cmd.begin(), cmd.begin() + 12),
            (Bytes{0xA5, 0xAA, 0xFF, 0x11, 0x01, 0x02, 0x05, 0x00, 0x00, 0x01, 0x02, 0x00}));
  // 0xFF + 0x11 + 0x01 + 0x02 + 0x05 + 0x01 + 0x02 + 0x01 + 511 * 0xFF = 0x1FE1D, mod 65536.
  EXPECT_EQ(Bytes(cmd.end() - 2, cmd.end()), (Bytes{0xFE, 0x1D}));

  const QStringList lines = UartCommandText(cmd).split("\r\n");
  // 526 = 32 × 16 + 14, so 32 breaks make 33 parts. The last part holds 12 values and the check,
  // with no break after it.
  ASSERT_EQ(lines.size(), 33);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(lines[i].size(), 48) << i;   // 16 x "XX "
  EXPECT_EQ(lines[32], QString("FF ").repeated(12) + "FE 1D ");
  EXPECT_TRUE(lines[0].startsWith("A5 AA FF 11 01 02 05 00 00 01 02 00 01 FF "));
}

// --- DMX frames ----------------------------------------------------------------------

TEST(DmxChunkPayload, ArgumentsAreCorrectedToStayInsideTheImage) {
  // Channel i holds i, so each payload byte shows which channel it came from.
  AppState s;
  for (int i = 0; i < 512; ++i) s.dmx[size_t(i)] = uint8_t(i);
  struct Case {
    int n, position, sentN, sentPosition;
  } cases[] = {
      {57, 0, 57, 0}, {57, 456, 56, 456}, {1, 99, 1, 99}, {60, 10, 57, 10},
      {8, 600, 1, 511}, {3, 511, 1, 511}, {0, 5, 0, 5},
  };
  for (const auto& c : cases) {
    int sent = -1;
    const Bytes p = LiveDmxJobs::DmxChunkPayload(c.n, c.position, s, &sent);
    EXPECT_EQ(sent, c.sentN) << c.n << "@" << c.position;
    Bytes expected{uint8_t(c.sentPosition >> 8), uint8_t(c.sentPosition), uint8_t(c.sentN)};
    for (int i = 0; i < c.sentN; ++i) expected.push_back(uint8_t(c.sentPosition + i));
    EXPECT_EQ(p, expected) << c.n << "@" << c.position;
  }
}

// An answer to CMD_DMX_READ as the link hands it over.
Reply DmxReadAnswer(uint8_t signal, int position, int n, uint8_t firstValue, uint8_t code = 0xB2) {
  Bytes payload{signal, uint8_t(position >> 8), uint8_t(position), uint8_t(n)};
  // At most 56 values are carried, so n = 57 claims more than the frame holds. codeOk is checked
  // against 0xB2 alone, so passing 0xB1 makes a foreign answer.
  for (int i = 0; i < std::min(n, 56); ++i) payload.push_back(uint8_t(firstValue + i));
  Reply r;
  BuildFrameInto(r.report, code, uint8_t(payload.size()), payload.data());
  r.transferred = kReportSize;
  r.checksumOk = FrameChecksumOk(r.report);
  r.codeOk = r.report[1] == 0xB2;
  return r;
}

TEST(DmxReadAnswer, ValuesAreTakenOnlyForThePositionAskedAndInsideTheImage) {
  struct Case {
    const char* name;
    Reply reply;
    uint16_t asked;
    // Values are copied to dmx[position], that is, channel position + 1. This happens only when
    // the answer's position is the one asked, the count is at most 56, and position + count does
    // not pass 512 (504 + 9 = 513 is refused).
    int firstChannel;   // 1-based; 0: nothing copied
    int copied;
    bool signalTaken;
  } cases[] = {
      {"on display", DmxReadAnswer(1, 100, 8, 0x40), 100, 101, 8, true},
      {"start bar moved on", DmxReadAnswer(1, 100, 8, 0x40), 49, 0, 0, true},
      {"up to channel 512", DmxReadAnswer(1, 504, 8, 0x40), 504, 505, 8, true},
      {"past channel 512", DmxReadAnswer(1, 504, 9, 0x40), 504, 0, 0, true},
      {"more values than the frame carries", DmxReadAnswer(1, 0, 57, 0x40), 0, 0, 0, true},
      {"all 56 values", DmxReadAnswer(1, 0, 56, 0x40), 0, 1, 56, true},
      {"another command's answer", DmxReadAnswer(1, 0, 8, 0x40, 0xB1), 0, 0, 0, false},
  };
  for (auto& c : cases) {
    AppState s;
    // Seeding with 7 tells an untouched flag apart from a taken signal of 1, which is read from
    // any answer with the right code.
    s.dmxSignalOk = 7;
    const DmxReadOutcome out = LiveDmxJobs::ApplyDmxReadAnswer(c.reply, c.asked, s);
    EXPECT_EQ(out.copied, c.copied) << c.name;
    EXPECT_EQ(s.dmxSignalOk.load(), c.signalTaken ? 1 : 7) << c.name;
    Bytes expected(512, 0);
    if (c.firstChannel > 0)
      for (int i = 0; i < c.copied; ++i) expected[size_t(c.firstChannel - 1 + i)] = uint8_t(0x40 + i);
    EXPECT_EQ(Image(s), expected) << c.name;
  }

  // A damaged checksum changes nothing, not even the signal flag.
  Reply damaged = DmxReadAnswer(0, 0, 8, 0x40);
  // Recomputing checksumOk after the flip marks the reply as damaged. It is then not answered, and
  // even the signal flag stays at 1.
  damaged.report[64] ^= 0xFF;
  damaged.checksumOk = FrameChecksumOk(damaged.report);
  AppState s;
  s.dmxSignalOk = 1;
  EXPECT_EQ(LiveDmxJobs::ApplyDmxReadAnswer(damaged, 0, s).answered, false);
  EXPECT_EQ(s.dmxSignalOk.load(), 1);
  EXPECT_EQ(Image(s), Bytes(512, 0));
}

}  // namespace
}  // namespace dalvo
