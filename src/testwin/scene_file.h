#pragma once
// Scene files (".dmx"): exactly 513 bytes, 0xFF and then the values of DMX
// channels 1 to 512, byte for byte, with no header and no checksum.
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

namespace dalvo {

constexpr int kSceneFileSize = 513;
using DmxImage = std::array<std::atomic<uint8_t>, 512>;

// The path a scene is saved under: ".dmx" is appended unless the file name's
// extension (after its last ".") is exactly "dmx" ("a.DMX" becomes "a.DMX.dmx").
QString SceneSavePath(const QString& chosenPath);

// Writes the file at path from the image, atomically (a failed save leaves any
// old file as it was). Returns false, with the reason in error, on failure.
bool SaveSceneFile(const QString& path, const DmxImage& image, QString* error = nullptr);

// Reads the file at path into the image: its first byte is skipped, then up to
// 512 bytes replace channels 1 on; a shorter file replaces only the channels it
// holds. Returns the channels replaced, -1 when the file cannot be opened or
// is refused before reading: no regular file, or larger than a scene file can
// sensibly be (common/bounded_file.h); a refusal's reason goes to *error, a
// file that cannot be opened leaves it empty.
int LoadSceneFile(const QString& path, DmxImage& image, QString* error = nullptr);

}  // namespace dalvo
