/*
 * Maps the skin numbers 0 to 3 to the word stored in Setting.ini, a translated menu entry and a
 * background colour, and reads and writes that word under key Skin of section SETUP. SkinFromText
 * and SkinWord undo each other for the four words; unknown text or numbers above 3 count as 3.
 */
#include "app/skins.h"

#include <QCoreApplication>
#include <QDir>

#include "common/ini_file.h"

namespace dalvo {

uint8_t SkinFromText(const QString& text) {
  if (text == QLatin1String("GRAY")) return 0;
  if (text == QLatin1String("BLACK")) return 1;
  if (text == QLatin1String("GREEN")) return 2;
  return 3;
}

QString SkinWord(uint8_t skin) {
  switch (skin) {
    case 0: return QStringLiteral("GRAY");
    case 1: return QStringLiteral("BLACK");
    case 2: return QStringLiteral("GREEN");
    default: return QStringLiteral("BLUE");
  }
}

QString SkinEntry(uint8_t skin) {
  switch (skin) {
    case 0: return QCoreApplication::translate("dalvo::CDalvoDlg", "Light gray");
    case 1: return QCoreApplication::translate("dalvo::CDalvoDlg", "Light black");
    case 2: return QCoreApplication::translate("dalvo::CDalvoDlg", "Light green");
    default: return QCoreApplication::translate("dalvo::CDalvoDlg", "Light blue");
  }
}

// Skin 0 and any number above 3 give an invalid colour, unlike the other functions, where numbers
// above 3 count as blue.
QColor SkinBackground(uint8_t skin) {
  switch (skin) {
    case 1: return QColor(64, 64, 64);
    case 2: return QColor(204, 255, 153);
    case 3: return QColor(204, 255, 255);
    default: return QColor();
  }
}

// The language setting uses this path too, so both keys share one Setting.ini.
QString SettingsPath(const QString& baseDir) {
  return QDir(baseDir).filePath(QStringLiteral("Setting.ini"));
}

QString ReadSkinText(const QString& baseDir) {
  return IniFile::Load(SettingsPath(baseDir)).Get(QStringLiteral("SETUP"), QStringLiteral("Skin"),
                                                  QString(), 128);
}

bool WriteSkin(const QString& baseDir, uint8_t skin) {
  return IniFile::SetInFile(SettingsPath(baseDir), QStringLiteral("SETUP"), QStringLiteral("Skin"), SkinWord(skin));
}

}  // namespace dalvo
