#include "app/converters.h"

#include <limits>

#include "common/ansi_codec.h"

namespace dalvo {

int32_t ParseDecimalLong(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto isSpace = [](QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
  };
  while (i < n && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int64_t value = 0;
  bool overflow = false;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (!overflow) {
      value = value * 10 + (text[i].unicode() - u'0');
      if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) overflow = true;
    }
  }
  if (negative) {
    value = -value;
    if (overflow || value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
  }
  if (overflow || value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

QString DecimalTextToHex(const QString& text) {
  const uint32_t v = static_cast<uint32_t>(ParseDecimalLong(text));
  int width = 8;
  if (v <= 0xFFu) width = 2;
  else if (v <= 0xFFFFu) width = 4;
  else if (v <= 0xFFFFFFu) width = 6;
  return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
}

QString TextToCodeHex(const QString& text) {
  const QByteArray bytes = ToAnsi(text);
  QString out;
  auto hex2 = [](uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); };
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      out += hex2(b) + u' ';
    } else {
      const uint8_t next = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
      out += hex2(b) + hex2(next) + u' ';
      ++i;
    }
  }
  return out;
}

}  // namespace dalvo
