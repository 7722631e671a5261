#include "config/settings_common.h"

#include "device/device_link.h"

namespace dalvo::config {

int32_t LeadingNumber(const QString& text) {
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  uint32_t value = 0;
  while (i < n && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10u + static_cast<uint32_t>(text[i].unicode() - u'0');
    ++i;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

bool IsDecimalInRange(const QString& text, uint32_t maxValue) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 10) return false;
  uint64_t value = 0;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10u + static_cast<uint64_t>(c.unicode() - u'0');
  }
  return value <= maxValue;
}

int CheckSettingsAnswer(const Reply& reply, uint8_t expectedSize) {
  if (const int e = reply.ReadError()) return e;
  if (reply.status() != 0) return 2;
  if (reply.payload()[1] != expectedSize) return 1;
  return 0;
}

bool WriteAccepted(const Reply& reply) { return reply.valid() && reply.status() == 0; }

}  // namespace dalvo::config
