#pragma once
// The four skins of the main window and their word in "Setting.ini".
#include <QColor>
#include <QString>
#include <cstdint>

namespace dalvo {

// "GRAY" 0, "BLACK" 1, "GREEN" 2, anything else (also "BLUE", empty, "Gray") 3.
uint8_t SkinFromText(const QString& text);
QString SkinWord(uint8_t skin);          // "GRAY", "BLACK", "GREEN", "BLUE"
QString SkinEntry(uint8_t skin);         // "Light gray" .. "Light blue"
// Background of the skin; invalid for skin 0 (the platform's own background).
QColor SkinBackground(uint8_t skin);

// Reads key Skin of section SETUP of baseDir/Setting.ini (at most 128 characters,
// empty when the file or the key is missing).
QString ReadSkinText(const QString& baseDir);
// Writes the skin's word to baseDir/Setting.ini, keeping the rest of the file.
bool WriteSkin(const QString& baseDir, uint8_t skin);
QString SettingsPath(const QString& baseDir);

}  // namespace dalvo
