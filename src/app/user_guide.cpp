#include "app/user_guide.h"

#include <QDir>
#include <QFileInfo>

#include "app/language.h"

namespace dalvo {

QStringList UserGuideFolders(const QString& programDir) {
  const QDir dir(programDir);
  QStringList folders{dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("../share/doc/dalvo-config"))};
  // The source tree's guides only for a program that runs inside its build tree:
  // an installed program never looks into the folder it was built from.
  const QString tree = QDir::cleanPath(QStringLiteral(DALVO_BUILD_TREE)) + u'/';
  if ((QDir::cleanPath(dir.absolutePath()) + u'/').startsWith(tree)) folders << QStringLiteral(DALVO_SOURCE_DOCS);
  return folders;
}

QString FindUserGuide(const QString& language, const QStringList& folders) {
  QStringList names;
  if (language == QLatin1String(kLanguageChinese)) names << QStringLiteral("guide.zh_CN.md");
  names << QStringLiteral("guide.md");
  for (const QString& folder : folders) {
    for (const QString& name : names) {
      const QFileInfo f(QDir(folder).filePath(name));
      if (f.isFile()) return QDir::cleanPath(f.absoluteFilePath());
    }
  }
  return {};
}

}  // namespace dalvo
