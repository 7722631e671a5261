#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/skins.h"
#include "common/ini_file.h"

namespace dalvo {

namespace {
const QString kSection = QStringLiteral("SETUP");
const QString kKey = QStringLiteral("Language");
}  // namespace

QString ReadLanguageSetting(const QString& baseDir) {
  return IniFile::Load(SettingsPath(baseDir)).Get(kSection, kKey, QString(), 128).trimmed();
}

bool WriteLanguageSetting(const QString& baseDir, const QString& language) {
  return IniFile::SetInFile(SettingsPath(baseDir), kSection, kKey, language);
}

QString ResolveLanguage(const QString& setting, const QLocale& system) {
  if (setting == QLatin1String(kLanguageEnglish) || setting == QLatin1String(kLanguageChinese)) return setting;
  return system.language() == QLocale::Chinese ? QString::fromLatin1(kLanguageChinese)
                                               : QString::fromLatin1(kLanguageEnglish);
}

bool InstallTranslation(QCoreApplication* app, const QString& language) {
  if (language != QLatin1String(kLanguageChinese)) return true;
  // The translation is built into the program as a resource, so it is there in
  // the build tree and when installed alike.
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral(":/i18n/dalvo-config_%1.qm").arg(language))) {
    delete translator;
    return false;
  }
  if (!app->installTranslator(translator)) return false;
  // Qt's own texts (the buttons of message boxes, the file dialogs) come from
  // Qt's translations where the system has them.
  auto* qt = new QTranslator(app);
  if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app->installTranslator(qt);
  else
    delete qt;
  return true;
}

}  // namespace dalvo
