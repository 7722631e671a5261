#include "app/user_guide.h"

#include <QDir>
#include <QFileInfo>

#include "app/language.h"

namespace dalvo {

QStringList UserGuideFolders(const QString& programDir) {
  const QDir dir(programDir);
  return {dir.filePath(QStringLiteral("docs")), dir.filePath(QStringLiteral("../share/doc/dalvo-config")),
          QStringLiteral(DALVO_SOURCE_DOCS)};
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
