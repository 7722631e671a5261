/*
 * Reads the plain decimal text of number edits and turns a settings read answer into the shared
 * error numbers, 5 down to 1, with 0 for a good answer.
 */
#include "config/settings_common.h"

#include "device/device_link.h"

namespace dalvo::config {

bool ReadPlainDecimal(const QString& text, uint64_t* value) {
  const QString t = text.trimmed();
  // At most ten digits keeps v below 10^10, well inside 64 bits, so "9999999999" is read exactly
  // and then compared with a 32-bit maximum.
  if (t.isEmpty() || t.size() > 10) return false;
  uint64_t v = 0;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10u + static_cast<uint64_t>(c.unicode() - u'0');
  }
  *value = v;
  return true;
}

bool IsDecimalInRange(const QString& text, uint32_t maxValue) {
  uint64_t value = 0;
  return ReadPlainDecimal(text, &value) && value <= maxValue;
}

int CheckSettingsAnswer(const Reply& reply, uint8_t expectedSize) {
  // A nonzero ReadError is returned as it is, before the status byte and payload are looked at.
  if (const int e = reply.ReadError()) return e;
  if (reply.status() != 0) return 2;
  if (reply.payload()[1] != expectedSize) return 1;
  return 0;
}

bool WriteAccepted(const Reply& reply) { return reply.valid() && reply.status() == 0; }

}  // namespace dalvo::config
