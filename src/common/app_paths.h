#pragma once
// Where the tool keeps its settings file (Setting.ini), its scene files and
// where its other file dialogs open. The window and the commands both ask here,
// so they read the same Setting.ini.
//
// The rule, checked in this order:
// 1. Portable beside the program: a Setting.ini sits in the program's own
//    folder. Everything stays in that folder: Setting.ini, Scene/, and the file
//    dialogs (CmdList/ and the rest) open there. This is the Windows habit of a
//    tool unpacked into a folder of its own.
// 2. Portable in a build tree: the program's folder, or a folder above it, holds
//    a CMakeCache.txt. Everything stays in the working folder, as it always did.
// 3. Installed (otherwise): Setting.ini in $XDG_CONFIG_HOME/dalvo-config/
//    (~/.config/dalvo-config/ by default), the scenes in
//    $XDG_DATA_HOME/dalvo-config/Scene/ (~/.local/share/dalvo-config/Scene/),
//    and the other file dialogs open in the working folder (the home folder
//    when started from the desktop menu). On Windows and macOS the two base
//    folders are the platform's own (QStandardPaths).
//
// Nothing a user already has is moved: see CopyOldSettings.
#include <QString>

namespace dalvo {

struct AppPaths {
  enum class Mode { BesideProgram, BuildTree, Installed };
  Mode mode = Mode::BuildTree;
  QString settingsDir;  // the folder of Setting.ini
  QString sceneDir;     // the scene files (the folder itself, ".../Scene")
  QString filesDir;     // where the other file dialogs start (CmdList/ below it)

  QString settingsFile() const;

  // Everything in one folder (portable use; tests).
  static AppPaths InOneFolder(const QString& dir, Mode mode = Mode::BuildTree);
};

// What the rule looks at; the process's own values come from CurrentPathInputs.
struct AppPathInputs {
  QString programDir;  // the folder of the executable
  QString workingDir;  // the current folder at start
  QString configHome;  // the user's configuration folder ($XDG_CONFIG_HOME or ~/.config)
  QString dataHome;    // the user's data folder ($XDG_DATA_HOME or ~/.local/share)
};

AppPathInputs CurrentPathInputs();  // needs a QCoreApplication (the program's folder)
AppPaths ResolveAppPaths(const AppPathInputs& in);
inline AppPaths ResolveAppPaths() { return ResolveAppPaths(CurrentPathInputs()); }

// An older version kept Setting.ini and Scene/ in the working folder. When the
// installed folders have no Setting.ini yet and the working folder has one of
// this tool's (it holds a key the tool writes), that file is copied (not moved)
// to the installed place, once; the old file and the old scenes stay where
// they are. The result says what was done, for the user.
struct SettingsCopy {
  bool copied = false;
  bool failed = false;   // the copy was due but could not be made (error says why)
  QString from, to;      // the old and the new Setting.ini
  QString oldSceneDir;   // the old Scene folder when it exists (its files stay there)
  QString newSceneDir;
  QString error;

  // The note for the user (in the language of the program); empty when nothing
  // was due.
  QString Text() const;
};
SettingsCopy CopyOldSettings(const AppPaths& paths, const QString& workingDir);

}  // namespace dalvo
