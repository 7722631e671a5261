/*
 * Checks the command-list INI file functions against exact file bytes. SaveCmdListFile writes a
 * CMD_LIST section of 32 lines with four keys each, in CRLF, and keeps the other sections and keys
 * of an existing file. LoadCmdListFile and ImportCmdListFile read it back: names match regardless
 * of case, values are trimmed and unquoted, and an IncompleteLines key is checked and reported.
 * Each test works in its own temporary folder from the fixture.
 */
#include "cmdlist/cmd_list_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/ansi_codec.h"

namespace dalvo {
namespace {

// A file that cannot be opened reads as empty bytes, so a missing file compares unequal instead of
// stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Writes raw bytes so a test can set up INI text exactly, including case, spacing and quotes the
// saver itself would never write.
void Write(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Each test gets a fresh QTemporaryDir, removed with the fixture; Path names a file inside it.
class CmdListFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

CmdListRows PumpList() {
  CmdListRows rows;
  rows[0] = {"55 AA 01 ;55 AA 02 ", "10", "6", "pump", true};
  return rows;
}

TEST_F(CmdListFileTest, SaveWrites128KeysInLineOrderAndImportRestoresRows) {
  const QString path = Path("list.ini");
  ASSERT_TRUE(SaveCmdListFile(path, PumpList()));

  QByteArray expected = "[CMD_LIST]\r\nCmdLine1=55 AA 01 ;55 AA 02 \r\nCheck1=1\r\nCmdTime1=10\r\nNote1=pump\r\n";
  for (int n = 2; n <= 32; ++n)
    expected += QStringLiteral("CmdLine%1=\r\nCheck%1=0\r\nCmdTime%1=\r\nNote%1=\r\n").arg(n).toLatin1();
  EXPECT_EQ(ReadAll(path), expected);

  // The trailing blank of the command does not come back; the byte count is
  // not stored (the import's sync fills it).
  CmdListRows back = LoadCmdListFile(path);
  // The count field comes back empty, and the command loses its trailing blank.
  EXPECT_EQ(back[0], (CmdListRow{"55 AA 01 ;55 AA 02", "10", "", "pump", true}));
  for (int i = 1; i < 32; ++i) EXPECT_EQ(back[static_cast<size_t>(i)], CmdListRow{}) << i;
}

TEST_F(CmdListFileTest, SaveKeepsOtherSectionsAndKeys) {
  const QString path = Path("mixed.ini");
  Write(path,
        "; the user's notes\r\n[Other]\r\nA=1\r\n[cmd_list]\r\ncmdline1=old\r\nExtra=keep me\r\n"
        "[Tail]\r\nB=2\r\n");
  ASSERT_TRUE(SaveCmdListFile(path, PumpList()));
  const QString text = QString::fromLatin1(ReadAll(path));
  // The existing "[cmd_list]" header and "cmdline1" key keep their case and are rewritten in
  // place; the count below shows no second CmdLine1 is added.
  EXPECT_TRUE(text.startsWith("; the user's notes\r\n[Other]\r\nA=1\r\n[cmd_list]\r\ncmdline1=55 AA 01 ;55 AA 02 \r\n"));
  EXPECT_TRUE(text.contains("Extra=keep me\r\n"));
  // Keys the file lacked are added at the end of the section, before the next one, and "Extra"
  // stays.
  EXPECT_TRUE(text.endsWith("Note32=\r\n[Tail]\r\nB=2\r\n"));
  EXPECT_EQ(text.count("CmdLine1=", Qt::CaseInsensitive), 1);
  EXPECT_EQ(LoadCmdListFile(path)[0].command, "55 AA 01 ;55 AA 02");
}

// Lines a read-back could not read whole are named in the file; the list's
// reading ignores the key, the import reports them, a later save that names
// none empties the key, and a key that is no list of lines refuses the file.
TEST_F(CmdListFileTest, IncompleteLinesAreNamedBesideTheList) {
  const QString path = Path("partly.ini");
  ASSERT_TRUE(SaveCmdListFile(path, PumpList(), nullptr, {5, 17}));
  EXPECT_TRUE(ReadAll(path).endsWith("Note32=\r\nIncompleteLines=5,17\r\n")) << ReadAll(path).constData();
  ASSERT_TRUE(SaveCmdListFile(Path("whole.ini"), PumpList()));
  // Loading ignores IncompleteLines, so the partial file gives the same rows as a whole one.
  EXPECT_EQ(LoadCmdListFile(path), LoadCmdListFile(Path("whole.ini")));
  CmdListRows rows;
  QList<int> incomplete;
  QString error;
  ASSERT_TRUE(ImportCmdListFile(path, &rows, &error, &incomplete)) << error.toStdString();
  EXPECT_EQ(incomplete, (QList<int>{5, 17}));
  EXPECT_EQ(rows[0].command, "55 AA 01 ;55 AA 02");

  ASSERT_TRUE(SaveCmdListFile(path, PumpList()));
  EXPECT_TRUE(ReadAll(path).contains("IncompleteLines=\r\n"));
  ASSERT_TRUE(ImportCmdListFile(path, &rows, &error, &incomplete));
  EXPECT_TRUE(incomplete.isEmpty());

  // A backup names them in its own section.
  Write(Path("backup.ini"), "[BACKUP]\r\nIncompleteLines=3\r\n[CMD_LIST]\r\nCmdLine1=01\r\n");
  ASSERT_TRUE(ImportCmdListFile(Path("backup.ini"), &rows, &error, &incomplete));
  EXPECT_EQ(incomplete, QList<int>{3});

  for (const char* bad : {"5,x", "0", "33", "7,3", "5,,6"}) {
    Write(path, QByteArray("[CMD_LIST]\r\nCmdLine1=01\r\nIncompleteLines=") + bad + "\r\n");
    rows[0].command = "kept";
    EXPECT_FALSE(ImportCmdListFile(path, &rows, &error, &incomplete)) << bad;
    EXPECT_TRUE(error.contains("CMD_LIST/IncompleteLines")) << error.toStdString();
    EXPECT_EQ(rows[0].command, "kept");
  }
}

TEST_F(CmdListFileTest, ImportTakesMissingKeysAsEmpty) {
  const QString path = Path("three.ini");
  Write(path, "[CMD_LIST]\r\nCmdLine3=55aa\r\nCheck3=1\r\n");
  const CmdListRows rows = LoadCmdListFile(path);
  for (int i = 0; i < 32; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(rows[static_cast<size_t>(i)], CmdListRow{}) << i;
  }
  EXPECT_EQ(rows[2], (CmdListRow{"55aa", "", "", "", true}));

  // A missing file empties the list.
  EXPECT_EQ(LoadCmdListFile(Path("none.ini")), CmdListRows{});
}

TEST_F(CmdListFileTest, ImportReadsPrivateProfileValues) {
  const QString path = Path("quoted.ini");
  // 300 characters, of which only the first 255 are read back.
  const QString longCommand(300, u'1');
  Write(path, QStringLiteral("[ Cmd_List ]\r\n  cmdline1 =  \"55 AA\"  \r\nCHECK1= 7x\r\ncmdtime1='20'\r\n"
                             "Note1=  spaced out  \r\nCheck2=abc\r\nCmdLine3=%1\r\n")
                  .arg(longCommand)
                  .toLatin1());
  const CmdListRows rows = LoadCmdListFile(path);
  // Quotes of either kind and outer blanks are stripped, and " 7x" counts as checked while "abc"
  // does not.
  EXPECT_EQ(rows[0], (CmdListRow{"55 AA", "20", "", "spaced out", true}));
  EXPECT_FALSE(rows[1].checked);
  EXPECT_EQ(rows[2].command, QString(255, u'1'));
}

TEST_F(CmdListFileTest, NonAsciiRemarkUsesTheAnsiCodePage) {
  // GBK, the device family's code page (on Windows the system's is the default).
  struct Gbk {
    // Holds the previous code page name and puts it back when the guard leaves scope, including on
    // an early return from a failed assertion.
    QString before = AnsiCodePageName();
    Gbk() { SetAnsiCodePageName(QStringLiteral("GBK")); }
    ~Gbk() { SetAnsiCodePageName(before); }
  } gbk;
  const QString path = Path("gbk.ini");
  CmdListRows rows;
  rows[4] = {"01", "5", "1", QString::fromUtf8("水泵 2"), false};
  ASSERT_TRUE(SaveCmdListFile(path, rows));
  const QByteArray data = ReadAll(path);
  // When GBK can hold the whole text, the file is written in GBK with no UTF-8 byte-order mark.
  EXPECT_TRUE(data.contains("Note5=\xCB\xAE\xB1\xC3 2\r\n"));   // GBK, no UTF-8
  EXPECT_FALSE(data.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(LoadCmdListFile(path)[4].remark, QString::fromUtf8("水泵 2"));

  // Text GBK cannot hold is not turned into '?': the file goes out in UTF-8.
  rows[4].remark = QString::fromUtf8("pump \U0001F6B0 水泵");
  ASSERT_TRUE(SaveCmdListFile(path, rows));
  EXPECT_TRUE(ReadAll(path).startsWith("\xEF\xBB\xBF[CMD_LIST]"));
  EXPECT_EQ(LoadCmdListFile(path)[4].remark, rows[4].remark);
}

TEST_F(CmdListFileTest, FailedSaveReportsAndLeavesNoFile) {
  QString error;
  // A save into a folder that does not exist fails with a message and creates nothing.
  EXPECT_FALSE(SaveCmdListFile(Path("missing-dir/list.ini"), PumpList(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(Path("missing-dir/list.ini")));

  // A directory standing where the file should be is not replaced.
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.ini"));
  EXPECT_FALSE(SaveCmdListFile(Path("taken.ini"), PumpList(), &error));
  EXPECT_TRUE(QFileInfo(Path("taken.ini")).isDir());
}

TEST(CmdListSavePath, AppendsIniUnlessTheExtensionIsExactlyIni) {
  struct Case {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"/d/list", "/d/list.ini"},         {"/d/list.ini", "/d/list.ini"},
      {"/d/list.txt", "/d/list.txt.ini"}, {"/d/list.INI", "/d/list.INI.ini"},
      {"/d.x/list", "/d.x/list.ini"},     {"/d/a.b.ini", "/d/a.b.ini"},
  };
  // Only an exact lowercase ".ini" suffix is kept: ".INI" and ".txt" get ".ini" added, and a dot
  // in a folder name does not count as an extension.
  for (const auto& c : cases) EXPECT_EQ(CmdListSavePath(c.chosen), c.written);
}

}  // namespace
}  // namespace dalvo
