/*
 * Tests how ResolveAppPaths decides where settings, scenes and working files live, and how
 * CopyOldSettings moves an old Setting.ini from the working folder into the installed settings
 * folder. Its inputs are the program folder, the working folder and the two XDG homes. Folders
 * builds all of these inside one temporary directory, so expected paths are written as names
 * relative to it. As the cases show, a regular Setting.ini beside the program gives BesideProgram,
 * and a CMakeCache.txt in the program folder or a folder above it gives BuildTree, which uses the
 * working folder. Anything else gives Installed, under dalvo-config in the XDG homes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/app_paths.h"

namespace dalvo {
namespace {

// Creates the parent folders first so nested paths can be written. A failed ASSERT returns only
// from this helper, and the calling test carries on.
void WriteAll(const QString& path, const QByteArray& data) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Gives an empty array for a file that cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scratch file system: an installed program folder, a build tree, a
// portable folder, a working folder and the two XDG homes.
struct Folders {
  QTemporaryDir root;
  QString Path(const char* rel) const { return root.filePath(QString::fromLatin1(rel)); }
  // Creates the program and working folders on each call but leaves the XDG homes uncreated.
  AppPathInputs Inputs(const char* programDir) const {
    QDir().mkpath(Path(programDir));
    QDir().mkpath(Path("work"));
    return {Path(programDir), Path("work"), Path("home/.config"), Path("home/.local/share")};
  }
};

TEST(AppPaths, TheRuleChoosesPortableOrInstalledFolders) {
  Folders f;
  WriteAll(f.Path("build/CMakeCache.txt"), "# cache\n");
  WriteAll(f.Path("portable/Setting.ini"), "[SETUP]\r\nSkin=GRAY\r\n");
  // Even an empty Setting.ini counts: build/src/beside resolves to BesideProgram although its
  // ancestor build holds CMakeCache.txt.
  WriteAll(f.Path("build/src/beside/Setting.ini"), "");  // beside wins over the build tree

  struct Case {
    const char* programDir;
    AppPaths::Mode mode;
    const char* settingsDir;
    const char* sceneDir;
    const char* filesDir;
  };
  const Case cases[] = {
      {"usr/bin", AppPaths::Mode::Installed, "home/.config/dalvo-config", "home/.local/share/dalvo-config/Scene",
       "work"},
      {"build/src/app", AppPaths::Mode::BuildTree, "work", "work/Scene", "work"},
      {"build", AppPaths::Mode::BuildTree, "work", "work/Scene", "work"},
      {"portable", AppPaths::Mode::BesideProgram, "portable", "portable/Scene", "portable"},
      {"build/src/beside", AppPaths::Mode::BesideProgram, "build/src/beside", "build/src/beside/Scene",
       "build/src/beside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programDir);
    const AppPaths p = ResolveAppPaths(f.Inputs(c.programDir));
    EXPECT_EQ(p.mode, c.mode);
    EXPECT_EQ(p.settingsDir, f.Path(c.settingsDir));
    EXPECT_EQ(p.sceneDir, f.Path(c.sceneDir));
    EXPECT_EQ(p.filesDir, f.Path(c.filesDir));
    EXPECT_EQ(p.settingsFile(), f.Path(c.settingsDir) + "/Setting.ini");
  }
  // A folder named Setting.ini is not a settings file.
  QDir().mkpath(f.Path("odd/Setting.ini"));
  // Here odd/Setting.ini is a directory, so the odd program folder falls back to Installed.
  EXPECT_EQ(ResolveAppPaths(f.Inputs("odd")).mode, AppPaths::Mode::Installed);
}

TEST(AppPaths, TheProcessTakesXdgFoldersFromTheEnvironment) {
#if defined(Q_OS_WIN)
  GTEST_SKIP() << "the XDG folders are the freedesktop rule";
#endif
  QTemporaryDir dir;
  // The old values are restored straight after CurrentPathInputs and before any expectation, so a
  // failing check cannot leave the environment changed. A null old value means the variable was
  // unset, and it is unset again.
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_CONFIG_HOME", dir.filePath("cfg").toLocal8Bit());
  qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
  const AppPathInputs in = CurrentPathInputs();
  oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
  oldData.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", oldData);
  EXPECT_EQ(in.configHome, dir.filePath("cfg"));
  EXPECT_EQ(in.dataHome, dir.filePath("data"));
  EXPECT_EQ(in.workingDir, QDir::currentPath());
}

TEST(AppPaths, AnOldSettingsFileIsCopiedOnceAndKept) {
  Folders f;
  const AppPaths installed = ResolveAppPaths(f.Inputs("usr/bin"));
  const QByteArray old("[SETUP]\r\nSkin=GREEN\r\nLanguage=zh_CN\r\n[Other]\r\nx=1\r\n");
  WriteAll(f.Path("work/Setting.ini"), old);
  WriteAll(f.Path("work/Scene/show.dmx"), QByteArray(513, '\0'));

  // The old file has a SETUP section, so it counts as this tool's file. It is copied unchanged and
  // left in place, the scene files stay where they are, and Text names both settings files and
  // both scene folders.
  const SettingsCopy copy = CopyOldSettings(installed, f.Path("work"));
  ASSERT_TRUE(copy.copied) << copy.error.toStdString();
  EXPECT_EQ(ReadAll(installed.settingsFile()), old);      // byte for byte
  EXPECT_EQ(ReadAll(f.Path("work/Setting.ini")), old);    // the old one stays
  EXPECT_TRUE(QFile::exists(f.Path("work/Scene/show.dmx")));
  const QString text = copy.Text();
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f.Path("work/Setting.ini")))) << text.toStdString();
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(installed.settingsFile())));
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f.Path("work/Scene"))));      // where the old scenes are
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(installed.sceneDir)));

  // Once there, the new file is the one: no second copy, no note.
  WriteAll(f.Path("work/Setting.ini"), "[SETUP]\r\nSkin=GRAY\r\n");
  // Once the installed settings file exists, the old file is ignored even after it changes:
  // nothing is copied, Text is empty and the installed content is unchanged.
  const SettingsCopy again = CopyOldSettings(installed, f.Path("work"));
  EXPECT_FALSE(again.copied);
  EXPECT_TRUE(again.Text().isEmpty());
  EXPECT_EQ(ReadAll(installed.settingsFile()), old);
}

TEST(AppPaths, NothingIsCopiedThatIsNotDue) {
  Folders f;
  const AppPaths installed = ResolveAppPaths(f.Inputs("usr/bin"));
  // Portable use never copies.
  WriteAll(f.Path("work/Setting.ini"), "[SETUP]\r\nSkin=GREEN\r\n");
  // InOneFolder is portable use, for which no copy is attempted even though the working folder
  // holds a SETUP file.
  EXPECT_FALSE(CopyOldSettings(AppPaths::InOneFolder(f.Path("p")), f.Path("work")).copied);
  // Another program's Setting.ini (none of this tool's keys) stays out.
  WriteAll(f.Path("work/Setting.ini"), "[Window]\r\nSkin=GREEN\r\n");
  // A file with only a Window section gives neither a copy nor a failure, so nothing is reported.
  const SettingsCopy foreign = CopyOldSettings(installed, f.Path("work"));
  EXPECT_FALSE(foreign.copied);
  EXPECT_FALSE(foreign.failed);
  EXPECT_FALSE(QFile::exists(installed.settingsFile()));
}

TEST(AppPaths, ACopyThatCannotBeMadeIsReported) {
  Folders f;
  AppPaths installed = ResolveAppPaths(f.Inputs("usr/bin"));
  // Unlike the foreign case above, a DEVICE section counts as the tool's own, so the copy is
  // attempted.
  WriteAll(f.Path("work/Setting.ini"), "[DEVICE]\r\nVendorText=Acme\r\n");
  // The configuration folder's place is taken by a file.
  WriteAll(f.Path("home/.config/dalvo-config"), "not a folder");
  const SettingsCopy copy = CopyOldSettings(installed, f.Path("work"));
  EXPECT_FALSE(copy.copied);
  EXPECT_TRUE(copy.failed);
  EXPECT_FALSE(copy.Text().isEmpty());
}

}  // namespace
}  // namespace dalvo
