#pragma once
// The user guide (docs/guide.md, in Chinese docs/guide.zh_CN.md, with its
// pictures), opened from the Help menu in the window's language.
#include <QString>
#include <QStringList>

namespace dalvo {

// The folders that may hold the guide, for a program in programDir, in order:
// beside the program (docs/, the Windows folder), the installed documentation
// (../share/doc/dalvo-config/, the Debian package), and the source tree's docs/
// when programDir lies inside the build tree (a program run where it was built).
QStringList UserGuideFolders(const QString& programDir);

// The guide for language ("en" or "zh_CN") in the first folder that has it;
// the English one where a folder has no translation. Empty when none is found.
QString FindUserGuide(const QString& language, const QStringList& folders);

}  // namespace dalvo
