/*
 * Saves and loads scene files: a save writes one marker byte, then each channel value, through an
 * atomic write, and a load copies the bytes after the marker back into the image, returning how
 * many channels it replaced or -1.
 */
#include "testwin/scene_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "common/atomic_file.h"
#include "common/bounded_file.h"

namespace dalvo {

QString SceneSavePath(const QString& chosenPath) {
  const QString name = QFileInfo(chosenPath).fileName();
  const int dot = name.lastIndexOf(u'.');
  // The comparison is case-sensitive: "show.DMX" gives "DMX" and gets ".dmx" appended, as does a
  // name without a dot.
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
  return extension == QStringLiteral("dmx") ? chosenPath : chosenPath + QStringLiteral(".dmx");
}

bool SaveSceneFile(const QString& path, const DmxImage& image, QString* error) {
  QByteArray data(kSceneFileSize, '\0');
  data[0] = static_cast<char>(0xFF);
  for (std::size_t i = 0; i < image.size(); ++i) data[static_cast<qsizetype>(i + 1)] = static_cast<char>(image[i].load());
  return WriteFileAtomically(path, data, error);
}

int LoadSceneFile(const QString& path, DmxImage& image, QString* error) {
  const FileCheck check = CheckFileToRead(path, FileKind::Scene);
  if (check.result == FileCheck::Result::NotRegular || check.result == FileCheck::Result::TooLarge) {
    if (error) *error = FileCheckText(path, FileKind::Scene, check);
    return -1;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = file.read(kSceneFileSize);
  int replaced = 0;
  // Byte 0 is the marker. A file of 101 bytes replaces the first 100 channels and leaves the rest
  // as they were.
  for (qsizetype i = 1; i < data.size(); ++i, ++replaced)
    image[static_cast<std::size_t>(i - 1)] = static_cast<uint8_t>(data[i]);
  return replaced;
}

}  // namespace dalvo
