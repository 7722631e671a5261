/*
 * Tests IniFile together with the bounded file reader and the temporary-file save. Load follows
 * private-profile rules: names compare ignoring case and surrounding spaces, values are trimmed
 * and unquoted only when the quotes balance, and the first section and key win. Save rewrites only
 * the lines Set touched, adds new keys at the end of their section and new sections at the end of
 * the file, and keeps the encoding: code page, or UTF-8 or UTF-16 with a byte order mark. A save
 * goes through a temporary file, so a failed write leaves the old file, and a stale temporary of
 * the same file is removed. Every read first checks file type and size for its FileKind, and the
 * error names the file with control characters escaped.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QStringEncoder>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <sys/resource.h>
#endif

#include "common/ansi_codec.h"
#include "common/atomic_file.h"
#include "common/bounded_file.h"
#include "common/ini_file.h"

namespace dalvo {
namespace {

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Writes raw bytes, so tests control byte order marks, line ends and undecodable bytes exactly.
void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

TEST(IniFile, PrivateProfileReadingRules) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.ini");
  // Starts with a UTF-8 byte order mark, then mixes a comment, spaced section and key names,
  // double- and single-quoted values, an unbalanced quote and a character outside the basic plane,
  // one for each rule checked below.
  WriteAll(path, "\xEF\xBB\xBF; comment\r\n[Other]\r\nx=1\r\n[ setup ]\r\n  SKIN =  \"GREEN\"  \r\nQuoted=' a b '\r\nOdd=\"x\r\n"
                 "Wide=ab\xF0\x9F\x98\x80\r\n");
  bool ok = false;
  IniFile ini = IniFile::Load(path, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ini.Get("SETUP", "Skin"), "GREEN");   // names ignore case, value trimmed and unquoted
  EXPECT_EQ(ini.Get("setup", "quoted"), " a b ");
  EXPECT_EQ(ini.Get("setup", "odd"), "\"x");      // unbalanced quote stays
  EXPECT_EQ(ini.Get("SETUP", "missing", "def"), "def");
  EXPECT_EQ(ini.Get("NOPE", "x"), "");
  // The fourth argument caps the value's length: "GREEN" capped at 3 gives "GRE".
  EXPECT_EQ(ini.Get("SETUP", "Skin", {}, 3), "GRE");
  // A cut never splits a character outside the basic plane (U+1F600 here).
  EXPECT_EQ(ini.Get("SETUP", "Wide", {}, 3), "ab");
  EXPECT_EQ(ini.Get("SETUP", "Wide", {}, 4), QString::fromUtf8("ab\xF0\x9F\x98\x80"));
}

TEST(IniFile, SaveKeepsOtherSectionsAndKeys) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Setting.ini");
  WriteAll(path, "[Window]\r\nx=10\r\n\r\n[SETUP]\r\nLanguage=en\r\nskin=GRAY\r\n[Last]\r\ny=2\r\n");
  IniFile ini = IniFile::Load(path);
  // The existing key is written skin in the file; it is matched ignoring case and keeps that
  // spelling and its position.
  ini.Set("SETUP", "Skin", "BLUE");       // existing key keeps its place and spelling
  ini.Set("SETUP", "New", "1");           // new key at the end of its section
  ini.Set("Extra", "k", "v");             // new section at the end
  ASSERT_TRUE(ini.Save(path));
  // The expected text keeps the blank line after x=10 and puts New before [Last].
  EXPECT_EQ(ReadAll(path),
            QByteArray("[Window]\r\nx=10\r\n\r\n[SETUP]\r\nLanguage=en\r\nskin=BLUE\r\nNew=1\r\n[Last]\r\ny=2\r\n"
                       "[Extra]\r\nk=v\r\n"));
}

TEST(IniFile, NewFileIsWrittenInTheAnsiCodePage) {
  SetAnsiCodePageName("GBK");
  QTemporaryDir dir;
  const QString path = dir.filePath("n.ini");
  IniFile ini;
  ini.Set("CMD_LIST", "Note1", QStringLiteral("禾"));
  ASSERT_TRUE(ini.Save(path));
  // A file with no byte order mark is written in the code page set above, and reading it back with
  // names in other cases returns the same text.
  EXPECT_EQ(ReadAll(path), QByteArray("[CMD_LIST]\r\nNote1=\xBA\xCC\r\n"));
  EXPECT_EQ(IniFile::Load(path).Get("cmd_list", "NOTE1"), QStringLiteral("禾"));
}

TEST(IniFile, FailedSaveLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.ini");
  WriteAll(path, "[A]\r\nk=old\r\n");
  IniFile ini = IniFile::Load(path);
  // A 4096-character value makes the write run past the 100-byte limit set below.
  ini.Set("A", "k", QString(4096, u'x'));
#if defined(Q_OS_UNIX)
  // A file-size limit makes the write fail part-way, for any user (root too).
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 100;
  // With SIGXFSZ ignored, a write over the limit returns an error instead of ending the test
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  const bool saved = ini.Save(path, &error);
  // The limit is restored before any expectation, so a failing check cannot leave it in force for
  // later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadAll(path), QByteArray("[A]\r\nk=old\r\n"));
  // Hidden is included in the listing, so a hidden temporary would also show up.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.ini"});   // no temporary left
#else
  GTEST_SKIP() << "a write that fails part-way is made with a file-size limit (POSIX)";
#endif
}

TEST(IniFile, MissingFileReadsEmpty) {
  bool ok = true;
  // A missing file sets ok to false but still gives an empty IniFile, whose Get returns the empty
  // default.
  IniFile ini = IniFile::Load("/nonexistent/x.ini", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ini.Get("CMD_LIST", "CmdLine1"), "");
}

// A save changes only the lines it sets: bytes the code page cannot decode, the
// line ends of each line and a missing final line end stay as they were.
TEST(IniFile, SaveKeepsEveryLineItDoesNotChangeByteForByte) {
  SetAnsiCodePageName("GBK");
  QTemporaryDir dir;
  const QString path = dir.filePath("Setting.ini");
  const QByteArray other("[Other]\nbad=\x81\x20\xFF\xFE end\r\r\n; \xBA\xCC \x80\n");
  WriteAll(path, other + QByteArray("[SETUP]\r\nSkin=GRAY\r\nLast=1"));
  IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.Get("SETUP", "Skin"), "GRAY");
  ini.Set("SETUP", "Skin", "GREEN");
  ini.Set("SETUP", "New", "2");
  ASSERT_TRUE(ini.Save(path));
  // Only the SETUP part changes: Skin is replaced, and the unterminated Last=1 gains a CR LF
  // before the appended New=2.
  EXPECT_EQ(ReadAll(path), other + QByteArray("[SETUP]\r\nSkin=GREEN\r\nLast=1\r\nNew=2\r\n"));
}

// Files with a byte order mark are read in their encoding and written back in it.
TEST(IniFile, Utf8AndUtf16FilesKeepTheirEncoding) {
  struct Case {
    const char* name;
    QStringConverter::Encoding encoding;
    QByteArray bom;
    IniFile::Encoding kind;
  };
  const Case cases[] = {
      {"utf-8", QStringConverter::Utf8, QByteArray("\xEF\xBB\xBF"), IniFile::Encoding::Utf8Bom},
      {"utf-16le", QStringConverter::Utf16LE, QByteArray("\xFF\xFE"), IniFile::Encoding::Utf16LeBom},
      {"utf-16be", QStringConverter::Utf16BE, QByteArray("\xFE\xFF"), IniFile::Encoding::Utf16BeBom},
  };
  // Only Skin differs between the two texts; the mixed LF and CR LF line ends and the non-Latin
  // text must survive each encoding unchanged.
  const QString before = QStringLiteral("[Fenêtre]\r\nTitel=Über 灯光 ✓\r\n[SETUP]\nSkin=BLUE\n");
  const QString after = QStringLiteral("[Fenêtre]\r\nTitel=Über 灯光 ✓\r\n[SETUP]\nSkin=DARK\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("Setting.ini");
    WriteAll(path, c.bom + QStringEncoder(c.encoding).encode(before));
    IniFile ini = IniFile::Load(path);
    // encoding() reports the kind detected from the byte order mark.
    EXPECT_EQ(ini.encoding(), c.kind);
    EXPECT_EQ(ini.Get("fenêtre", "titel"), QStringLiteral("Über 灯光 ✓"));
    ini.Set("SETUP", "Skin", "DARK");
    ASSERT_TRUE(ini.Save(path));
    EXPECT_EQ(ReadAll(path), c.bom + QStringEncoder(c.encoding).encode(after));
  }
}

TEST(IniFile, NextSaveRemovesTheTemporaryFileOfAKilledSave) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Setting.ini");
  WriteAll(path, "[SETUP]\r\nSkin=GRAY\r\n");
  // What a save killed before its rename leaves behind, an hour ago.
  const QString stale = dir.filePath(TemporaryPrefix("Setting.ini") + "4242-0");
  WriteAll(stale, "[SETUP]\r\nSk");
  {
    QFile f(stale);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  // Same prefix scheme but for another file name, so the save of Setting.ini must leave it alone.
  const QString otherFile = dir.filePath(TemporaryPrefix("Other.ini") + "4242-0");   // another file's: not ours to judge
  WriteAll(otherFile, "x");
  IniFile ini = IniFile::Load(path);
  ini.Set("SETUP", "Skin", "BLUE");
  ASSERT_TRUE(ini.Save(path));
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_TRUE(QFile::exists(otherFile));
  QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  left.sort();
  // After the save, only the other file's temporary and the target remain.
  EXPECT_EQ(left, (QStringList{TemporaryPrefix("Other.ini") + "4242-0", "Setting.ini"}));
}

// FindDuplicate reports the first repeat with its section, its key (empty when a section repeats),
// and the line of the first occurrence and of the repeat, counted from 1 and spelled as in the
// repeat. For example, "[A]", "x=1", a blank line, " X = 2" gives A, X, 2 and 4.
TEST(IniFile, RepeatedSectionsAndKeysAreFoundWhileReadingKeepsTheFirst) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.ini");
  struct Case {
    const char* text;
    const char* section;   // of the repeat found (nullptr: none)
    const char* key;
    int firstLine, repeatLine;
  };
  const Case table[] = {
      {"[A]\r\nx=1\r\n[B]\r\nx=2\r\ny=3\r\n", nullptr, nullptr, 0, 0},   // one key in two sections
      {"x=0\r\nx=0\r\n[A]\r\nx=1\r\n", nullptr, nullptr, 0, 0},           // keys before any section are never read
      {"[A]\r\n;x=1\r\nx=2\r\n", nullptr, nullptr, 0, 0},                 // a comment is no key
      {"[A]\r\nx=1\r\n\r\n X = 2\r\n", "A", "X", 2, 4},                  // names compared as Get does
      {"[A]\r\nx=1\r\n[B]\r\n[ a ]\r\ny=2\r\n", "a", "", 1, 4},          // a section given again
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.text);
    WriteAll(path, c.text);
    const IniFile ini = IniFile::Load(path);
    const auto twice = ini.FindDuplicate();
    // A null section in a case means no repeat is expected.
    if (!c.section) {
      EXPECT_FALSE(twice.has_value());
      continue;
    }
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->section, QString::fromLatin1(c.section));
    EXPECT_EQ(twice->key, QString::fromLatin1(c.key));
    EXPECT_EQ(twice->firstLine, c.firstLine);
    EXPECT_EQ(twice->repeatLine, c.repeatLine);
  }
  // Reading keeps the private-profile rule: the first section and key count.
  WriteAll(path, "[A]\r\nx=1\r\nx=2\r\n[A]\r\nx=3\r\ny=4\r\n");
  const IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.Get("A", "x"), "1");
  EXPECT_FALSE(ini.Has("A", "y"));
}

TEST(BoundedFile, OnlyRegularFilesUpToTheirKindsSizeAreRead) {
  QTemporaryDir dir;
  // Backup files are limited to 256 KiB and firmware files to 1 MiB.
  const int64_t max = MaxFileSize(FileKind::Backup);
  EXPECT_EQ(max, 256 * 1024);
  EXPECT_EQ(MaxFileSize(FileKind::Firmware), 1024 * 1024);
  const QString atLimit = dir.filePath("at-limit.ini");
  const QString above = dir.filePath("above.ini");
  // atLimit is padded with spaces to exactly max bytes and passes; above is one byte over, 262145
  // bytes, matching its expected message.
  WriteAll(atLimit, QByteArray("[A]\r\nx=1\r\n").leftJustified(max, ' '));
  WriteAll(above, QByteArray(max + 1, ' '));
  const QString huge = dir.filePath("huge.ini");
  {
    QFile f(huge);   // 100 MB without writing them
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The check must reject this file by its size alone, and the message gives 100000000 bytes.
    ASSERT_TRUE(f.resize(100 * 1000 * 1000));
  }
#if defined(Q_OS_UNIX)
  const QString fifo = dir.filePath("pipe.ini");
  // The FIFO must be refused by its file type before any open is attempted.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);   // opening it would wait for a writer
  const QString escaped = dir.filePath("a\x1B[2Jb.ini");
#endif

  struct Case {
    QString path;
    FileCheck::Result result;
    const char* says;   // besides the file's name
  };
  const Case cases[] = {
      {atLimit, FileCheck::Result::Ok, ""},
      {above, FileCheck::Result::TooLarge, "262145 bytes"},
      {huge, FileCheck::Result::TooLarge, "100000000 bytes"},
#if defined(Q_OS_UNIX)
      {fifo, FileCheck::Result::NotRegular, "not a regular file"},
      {QStringLiteral("/dev/zero"), FileCheck::Result::NotRegular, "not a regular file"},
#endif
      {dir.path(), FileCheck::Result::NotRegular, "not a regular file"},
      {dir.filePath("missing.ini"), FileCheck::Result::Missing, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(CheckFileToRead(c.path, FileKind::Backup).result, c.result);
    // data starts as "kept" so the test can see that a refused read leaves the output untouched.
    QByteArray data("kept");
    QString error;
    EXPECT_EQ(ReadBoundedFile(c.path, FileKind::Backup, &data, &error), c.result == FileCheck::Result::Ok);
    bool ok = true;
    QString iniError;
    // Load with a FileKind runs the same check and must produce exactly the error text
    // ReadBoundedFile gave.
    const IniFile ini = IniFile::Load(c.path, &ok, FileKind::Backup, &iniError);
    EXPECT_EQ(ok, c.result == FileCheck::Result::Ok);
    if (c.result == FileCheck::Result::Ok) {
      EXPECT_EQ(data.size(), max);
      EXPECT_EQ(ini.Get("A", "x"), "1");
      continue;
    }
    EXPECT_EQ(data, "kept");
    EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
    EXPECT_EQ(iniError, error);
  }
#if defined(Q_OS_UNIX)
  // A name is shown with visible escapes (Windows allows no control characters in names).
  WriteAll(escaped, QByteArray(max + 1, ' '));
  QString error;
  EXPECT_FALSE(IniFile::Load(escaped, nullptr, FileKind::Backup, &error).Has("A", "x"));
  // The escape character appears as the visible text \x1B in the message, and the raw character
  // never does.
  EXPECT_TRUE(error.contains("a\\x1B[2Jb.ini")) << error.toStdString();
  EXPECT_FALSE(error.contains(QChar(0x1B)));
#endif
}

TEST(IniFile, SettingAKeyLeavesAFileThatCannotBeReadAsItIs) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Setting.ini");
  // A valid SETUP section padded with semicolons to one byte over the Settings limit.
  const QByteArray big = QByteArray("[SETUP]\r\nSkin=GRAY\r\n").leftJustified(MaxFileSize(FileKind::Settings) + 1, ';');
  WriteAll(path, big);
  QString error;
  // SetInFile refuses a file it cannot read within the limit, reports its path and leaves its
  // bytes unchanged.
  EXPECT_FALSE(IniFile::SetInFile(path, "SETUP", "Language", "en", FileKind::Settings, &error));
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_EQ(ReadAll(path), big);
  // A missing file is made; a readable one keeps its other keys.
  const QString fresh = dir.filePath("new.ini");
  // The first call creates the file, and the second reads it back and adds Language while keeping
  // Skin.
  ASSERT_TRUE(IniFile::SetInFile(fresh, "SETUP", "Skin", "BLUE"));
  ASSERT_TRUE(IniFile::SetInFile(fresh, "SETUP", "Language", "en"));
  const IniFile ini = IniFile::Load(fresh);
  EXPECT_EQ(ini.Get("SETUP", "Skin"), "BLUE");
  EXPECT_EQ(ini.Get("SETUP", "Language"), "en");
}

}  // namespace
}  // namespace dalvo
