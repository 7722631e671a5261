#pragma once
// The language of the windows: English (the source texts) or Simplified Chinese.
// It follows the system locale unless key Language of section SETUP in
// Setting.ini chooses one; a choice made in the window takes effect at the next
// start.
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace dalvo {

// The word in Setting.ini and the language code of the translation.
inline constexpr char kLanguageEnglish[] = "en";
inline constexpr char kLanguageChinese[] = "zh_CN";

// Key Language of section SETUP in baseDir/Setting.ini (empty when missing).
QString ReadLanguageSetting(const QString& baseDir);
// Writes "en" or "zh_CN" as key Language of section SETUP, keeping the rest of the file.
bool WriteLanguageSetting(const QString& baseDir, const QString& language);

// The language to show: the setting when it is "en" or "zh_CN", otherwise
// Chinese for a Chinese system locale and English for any other.
QString ResolveLanguage(const QString& setting, const QLocale& system = QLocale::system());

// Installs the translation of language on app (nothing for English), and Qt's
// own translation of its dialogs' texts when the system has it. Returns false
// when the program's translation cannot be loaded.
bool InstallTranslation(QCoreApplication* app, const QString& language);

}  // namespace dalvo
