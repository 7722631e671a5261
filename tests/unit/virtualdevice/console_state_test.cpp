// Console lines of the device program and its state file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "virtualdevice/console.h"
#include "virtualdevice/state_file.h"

namespace dalvo::vdev {
namespace {

TEST(Console, GoodLinesChangeTheDeviceBadLinesGiveOneLineErrors) {
  VirtualDevice dev;
  // An empty returned string means the line was accepted; any other string is the error text.
  EXPECT_EQ(ApplyConsoleCommand(dev, "input 1 255"), "");
  // Extra spaces are tolerated and values may be written in hex. Channels are 1-based, so 512 maps
  // to dmxInput()[511].
  EXPECT_EQ(ApplyConsoleCommand(dev, "  input   512 0x10 "), "");
  EXPECT_EQ(dev.dmxInput()[0], 255);
  EXPECT_EQ(dev.dmxInput()[511], 0x10);
  EXPECT_EQ(ApplyConsoleCommand(dev, "signal off"), "");
  EXPECT_FALSE(dev.inputSignal());
  EXPECT_EQ(ApplyConsoleCommand(dev, "mode loader"), "");
  EXPECT_EQ(dev.mode(), kModeLoader);
  EXPECT_EQ(ApplyConsoleCommand(dev, "version 0x0104"), "");
  // The version word sets the command-list area size; 0x0104 gives 32 here, as in the command-list
  // test.
  EXPECT_EQ(dev.areaLimit(), 32);
  EXPECT_EQ(ApplyConsoleCommand(dev, "model Key-Ser"), "");
  EXPECT_EQ(dev.identity().product, "Key-Ser");
  EXPECT_EQ(ApplyConsoleCommand(dev, "unplug"), "");
  EXPECT_FALSE(dev.plugged());
  EXPECT_EQ(ApplyConsoleCommand(dev, "replug"), "");
  EXPECT_TRUE(dev.plugged());
  QString reply;
  EXPECT_EQ(ApplyConsoleCommand(dev, "status", &reply), "");
  EXPECT_TRUE(reply.startsWith("plugged mode=loader model=Key-Ser version=0x0104")) << reply.toStdString();
  // A blank line is accepted and does nothing.
  EXPECT_EQ(ApplyConsoleCommand(dev, ""), "");

  // Each bad line covers one rule: channel outside 1..512, value over 255, missing or extra
  // argument, unknown word, or a version above 16 bits.
  const char* bad[] = {"input 0 1",  "input 513 1", "input 1 256", "input 1",    "signal maybe",
                       "drop -1",    "drop x",      "short 65",    "refuse 0",   "late",
                       "unplug 1 2", "mode boot",   "version 0x10000", "frobnicate", "replug now"};
  for (const char* line : bad) {
    const QString err = ApplyConsoleCommand(dev, line);
    EXPECT_FALSE(err.isEmpty()) << line;
    EXPECT_FALSE(err.contains('\n')) << line;
  }
  EXPECT_EQ(dev.dmxInput()[0], 255);   // nothing changed by the bad lines
}

TEST(StateFile, RoundTripMissingAndDamagedFiles) {
  QTemporaryDir dir;
  const QString path = dir.filePath("dev.json");
  StoredState s = StoredState::Factory();
  // The values are placed well away from the start of each table, so the round trip covers more
  // than the first entries.
  s.serial[20] = 0x5A;
  s.lines[31][55] = 0x77;
  s.scenes[5][511] = 0x99;
  QString error;
  StoredState loaded;
  // A missing file is not an error: the load succeeds and gives factory state.
  EXPECT_TRUE(LoadStateFile(path, &loaded, &error));   // no file yet: factory state
  EXPECT_EQ(loaded, StoredState::Factory());
  ASSERT_TRUE(SaveStateFile(path, s, &error)) << error.toStdString();
  ASSERT_TRUE(LoadStateFile(path, &loaded, &error));
  EXPECT_EQ(loaded, s);
  // Only the target file remains after saving, so any temporary file used while writing has been
  // removed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"dev.json"});   // no temporary left

  for (QByteArray text : {QByteArray("not json"), QByteArray("{\"format\":\"other\"}"),
                          QByteArray()}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // The copy proves that a failed load leaves the destination exactly as it was.
    StoredState keep = s;
    EXPECT_FALSE(LoadStateFile(path, &keep, &error));
    EXPECT_EQ(keep, s);
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(StateFile, ShortRecordInFileIsRejected) {
  QTemporaryDir dir;
  const QString path = dir.filePath("dev.json");
  QString error;
  ASSERT_TRUE(SaveStateFile(path, StoredState::Factory(), &error));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray text = f.readAll();
  f.close();
  ASSERT_TRUE(text.contains("\"serial\": \"3e"));
  // Removing one hex digit leaves the serial record one nibble short of its full byte count, and
  // the load must refuse it.
  text.replace("\"serial\": \"3e", "\"serial\": \"3");   // one hex digit short
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  f.close();
  StoredState s;
  EXPECT_FALSE(LoadStateFile(path, &s, &error));
}

}  // namespace
}  // namespace dalvo::vdev
