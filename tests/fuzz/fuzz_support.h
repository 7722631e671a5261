#pragma once
// Helpers shared by the libFuzzer targets: a failed property aborts with a
// message (libFuzzer then saves the input), and inputs for functions that
// read files are written to a scratch folder of this process.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/frame.h"

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace dalvo::fuzz {

// A path for name in a folder that lives as long as the process; in memory
// where the system has such a folder (saves sync their file to the disk).
inline QString ScratchPath(const char* name) {
  static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                  : QDir::tempPath();
  static QTemporaryDir dir(base + QStringLiteral("/dalvo-fuzz-XXXXXX"));
  if (!dir.isValid()) std::abort();
  return dir.filePath(QString::fromLatin1(name));
}

// Writes the bytes to path, replacing what was there.
inline void WriteBytes(const QString& path, const uint8_t* data, size_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
    std::abort();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) std::abort();
  return f.readAll();
}

// Gives the report's frame a correct checksum (its length byte taken modulo
// 61), so that fuzzed frames get past the check to the code behind it.
inline void SetChecksum(Report& report) {
  const uint8_t length = report[2] % (kMaxPayload + 1);
  std::array<uint8_t, kMaxPayload> payload{};
  std::memcpy(payload.data(), report.data() + 3, length);
  BuildFrameInto(report, report[1], length, payload.data());
}

// Reads the input front to back: fixed-size pieces first, the rest as text.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  void Bytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = Byte();
  }
  QString RestAsText() {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data_ + pos_),
                                           static_cast<qsizetype>(size_ - pos_));
    pos_ = size_;
    return text;
  }
  size_t left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace dalvo::fuzz
