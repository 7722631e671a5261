/*
 * Saves and loads the virtual device's StoredState as one JSON object. The object carries a format
 * tag, and each record is stored as a lowercase hex string. SaveStateFile builds the object and
 * hands it to WriteFileAtomically. LoadStateFile reads the file through ReadBoundedFile, checks
 * the tag and decodes every record into a local copy. It replaces *state only when all of that
 * succeeds, so a bad file leaves the caller's state as it was.
 */
#include "virtualdevice/state_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstring>

#include "common/atomic_file.h"
#include "common/bounded_file.h"
#include "common/visible_text.h"

namespace dalvo::vdev {

namespace {

constexpr const char* kFormat = "dalvo-virtual-device-state";

template <std::size_t N>
QString Hex(const std::array<uint8_t, N>& a) {
  // Each byte becomes two lowercase hex digits, so an N-byte record gives 2N characters; for
  // example {0x3E, 0x00} gives "3e00".
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(a.data()), N).toHex());
}

template <std::size_t N>
bool FromHex(const QJsonValue& v, std::array<uint8_t, N>* out) {
  if (!v.isString()) return false;
  const QByteArray text = v.toString().toLatin1();
  for (char c : text) {
    // QByteArray::fromHex skips characters that are not hex digits, so any such character has to
    // be refused here first.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  const QByteArray bytes = QByteArray::fromHex(text);
  // Both sizes are checked, so an odd number of digits or a record of the wrong length is refused;
  // for example 39 digits for a 20-byte record fails the text-size test.
  if (bytes.size() != static_cast<qsizetype>(N) || text.size() != static_cast<qsizetype>(2 * N))
    return false;
  std::memcpy(out->data(), bytes.data(), N);
  return true;
}

template <std::size_t N, std::size_t M>
bool FromHexArray(const QJsonValue& v, std::array<std::array<uint8_t, N>, M>* out) {
  const QJsonArray a = v.toArray();
  // A value that is not an array yields an empty array here; the element count must equal M
  // exactly.
  if (!v.isArray() || a.size() != static_cast<qsizetype>(M)) return false;
  for (std::size_t i = 0; i < M; ++i) {
    if (!FromHex(a[static_cast<qsizetype>(i)], &(*out)[i])) return false;
  }
  return true;
}

}  // namespace

bool LoadStateFile(const QString& path, StoredState* state, QString* error) {
  if (!QFileInfo::exists(path)) {
    *state = StoredState::Factory();
    return true;
  }
  QByteArray data;
  if (!ReadBoundedFile(path, FileKind::DeviceState, &data, error)) return false;
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
  // A document that failed to parse, or whose top level is an array, yields an empty object here,
  // which then fails the format check.
  const QJsonObject o = doc.object();
  StoredState s;
  // The fields are decoded into the local s and evaluation stops at the first field that fails.
  const bool ok = doc.isObject() && o.value("format").toString() == QLatin1String(kFormat) &&
                  FromHex(o.value("serial"), &s.serial) && FromHex(o.value("switch"), &s.switches) &&
                  FromHex(o.value("dmxToUart"), &s.dmxToUart) &&
                  FromHex(o.value("modbusMaster"), &s.modbusMaster) &&
                  FromHexArray(o.value("lines"), &s.lines) && FromHexArray(o.value("scenes"), &s.scenes);
  if (!ok) {
    if (error) *error = QStringLiteral("%1 is not a virtual device state file").arg(VisibleText(path));
    return false;
  }
  *state = s;
  return true;
}

bool SaveStateFile(const QString& path, const StoredState& state, QString* error) {
  QJsonObject o;
  o["format"] = QLatin1String(kFormat);
  o["serial"] = Hex(state.serial);
  o["switch"] = Hex(state.switches);
  o["dmxToUart"] = Hex(state.dmxToUart);
  o["modbusMaster"] = Hex(state.modbusMaster);
  QJsonArray lines, scenes;
  for (const auto& l : state.lines) lines.append(Hex(l));
  for (const auto& s : state.scenes) scenes.append(Hex(s));
  o["lines"] = lines;
  o["scenes"] = scenes;
  QString reason;
  if (!WriteFileAtomically(path, QJsonDocument(o).toJson(), &reason)) {
    if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
    return false;
  }
  return true;
}

}  // namespace dalvo::vdev
