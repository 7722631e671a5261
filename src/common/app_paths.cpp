/*
 * Picks the folders for the settings file, the scene files and the file dialogs from four input
 * folders, and for installed use copies an older Setting.ini from the working folder once.
 * ResolveAppPaths looks for a Setting.ini in the program folder first, then for a CMakeCache.txt
 * there or in any folder above, and otherwise builds the paths under the user's configuration and
 * data folders. CopyOldSettings acts only on paths whose mode is Installed, so it is meant to get
 * what ResolveAppPaths returned. Its SettingsCopy records what happened, and Text turns that
 * record into the note for the user.
 */
#include "common/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/atomic_file.h"
#include "common/ini_file.h"

namespace dalvo {

namespace {

const QString kSettingsName = QStringLiteral("Setting.ini");
const QString kSceneName = QStringLiteral("Scene");
const QString kAppFolder = QStringLiteral("dalvo-config");

// The program's folder or one above it holds a CMakeCache.txt.
bool InBuildTree(const QString& programDir) {
  // An empty QDir path means the current folder, so an empty program folder is ruled out before
  // the search could wander from there.
  if (programDir.isEmpty()) return false;
  QDir dir(programDir);
  // The start folder itself is checked before climbing, and cdUp returns false at the root, which
  // ends the loop; for /src/build/bin it checks bin, build, src and / in turn.
  do {
    if (QFileInfo(dir.filePath(QStringLiteral("CMakeCache.txt"))).isFile()) return true;
  } while (dir.cdUp());
  return false;
}

// A Setting.ini this tool wrote: it holds one of the keys the tool keeps there.
bool IsOurSettingsFile(const QString& path) {
  bool ok = false;
  // A file that cannot be loaded counts as not this tool's, so nothing is copied from it.
  const IniFile ini = IniFile::Load(path, &ok);
  if (!ok) return false;
  const QString setup = QStringLiteral("SETUP");
  // Any one of the four keys is enough; an unrelated Setting.ini that holds none of them is left
  // alone.
  return ini.Has(setup, QStringLiteral("Skin")) || ini.Has(setup, QStringLiteral("Language")) ||
         ini.Has(setup, QStringLiteral("OfferBackupBeforeUpgrade")) ||
         ini.Has(QStringLiteral("DEVICE"), QStringLiteral("VendorText"));
}

}  // namespace

QString AppPaths::settingsFile() const { return QDir(settingsDir).filePath(kSettingsName); }

AppPaths AppPaths::InOneFolder(const QString& dir, Mode mode) {
  AppPaths p;
  p.mode = mode;
  p.settingsDir = dir;
  // Only the scenes get a subfolder: dir /opt/tool gives /opt/tool/Scene, while the settings and
  // the file dialogs share /opt/tool itself.
  p.sceneDir = QDir(dir).filePath(kSceneName);
  p.filesDir = dir;
  return p;
}

AppPathInputs CurrentPathInputs() {
  AppPathInputs in;
  in.programDir = QCoreApplication::applicationDirPath();
  in.workingDir = QDir::currentPath();
  in.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  in.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return in;
}

AppPaths ResolveAppPaths(const AppPathInputs& in) {
  // This check runs first, so a Setting.ini beside the program wins even inside a build tree,
  // before any CMakeCache.txt is looked for.
  if (!in.programDir.isEmpty() && QFileInfo(QDir(in.programDir).filePath(kSettingsName)).isFile())
    return AppPaths::InOneFolder(in.programDir, AppPaths::Mode::BesideProgram);
  // The working folder is used here, not the program folder where the CMakeCache.txt was found.
  if (InBuildTree(in.programDir)) return AppPaths::InOneFolder(in.workingDir, AppPaths::Mode::BuildTree);
  AppPaths p;
  p.mode = AppPaths::Mode::Installed;
  // With configHome ~/.config and dataHome ~/.local/share this gives ~/.config/dalvo-config for
  // Setting.ini and ~/.local/share/dalvo-config/Scene for the scenes.
  p.settingsDir = QDir(in.configHome).filePath(kAppFolder);
  p.sceneDir = QDir(QDir(in.dataHome).filePath(kAppFolder)).filePath(kSceneName);
  p.filesDir = in.workingDir;
  return p;
}

SettingsCopy CopyOldSettings(const AppPaths& paths, const QString& workingDir) {
  SettingsCopy result;
  if (paths.mode != AppPaths::Mode::Installed) return result;
  const QString to = paths.settingsFile();
  const QString from = QDir(workingDir).filePath(kSettingsName);
  // An existing file at the new place is never overwritten, so once a copy has been made every
  // later run returns here with nothing due.
  if (QFileInfo::exists(to) || !QFileInfo(from).isFile() || !IsOurSettingsFile(from))
    return result;
  // Both names are recorded before any step can fail, so the failure note in Text can still name
  // them.
  result.from = from;
  result.to = to;
  result.newSceneDir = paths.sceneDir;
  const QString oldScenes = QDir(workingDir).filePath(kSceneName);
  // The old Scene folder is only reported, never copied; it stays empty in the result when there
  // is no such folder.
  if (QFileInfo(oldScenes).isDir()) result.oldSceneDir = oldScenes;

  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) {
    result.failed = true;
    result.error = source.errorString();
    return result;
  }
  const QByteArray bytes = source.readAll();
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(paths.settingsDir)) {
    result.failed = true;
    result.error = QCoreApplication::translate("AppPaths", "cannot create the folder %1")
                       .arg(QDir::toNativeSeparators(paths.settingsDir));
    return result;
  }
  // Byte for byte, so the file keeps its encoding and its other sections.
  result.copied = WriteFileAtomically(to, bytes, &result.error);
  // From here on failed is the opposite of copied, so Text picks exactly one of its two messages.
  result.failed = !result.copied;
  return result;
}

QString SettingsCopy::Text() const {
  // Neither flag means no copy was due (not installed, a Setting.ini already at the new place, or
  // no old file of this tool), and the note stays empty.
  if (!copied && !failed) return QString();
  const QString f = QDir::toNativeSeparators(from);
  const QString t = QDir::toNativeSeparators(to);
  QString text =
      copied ? QCoreApplication::translate("AppPaths",
                                           "The settings were copied from %1 to %2, where this version keeps "
                                           "them. The old file stays and is no longer read.")
                   .arg(f, t)
             : QCoreApplication::translate("AppPaths",
                                           "The settings in %1 could not be copied to %2 (%3); this run starts "
                                           "with the default settings.")
                   .arg(f, t, error);
  // The scene note is added after either message, copied or failed.
  if (!oldSceneDir.isEmpty())
    text += u' ' + QCoreApplication::translate("AppPaths",
                                               "Scene files stay in %1; new ones are kept in %2.")
                       .arg(QDir::toNativeSeparators(oldSceneDir), QDir::toNativeSeparators(newSceneDir));
  return text;
}

}  // namespace dalvo
