/*
 * Formats the two converter fields: a decimal text as zero-padded upper-case hexadecimal, and a
 * text's ANSI bytes as groups of hexadecimal digits.
 */
#include "app/converters.h"

#include "common/ansi_codec.h"
#include "common/decimal_text.h"

namespace dalvo {

QString DecimalTextToHex(const QString& text) {
  const uint32_t v = static_cast<uint32_t>(ParseDecimalLong(text));
  int width = 8;
  // For example, 255 gives "FF", 256 gives "0100", and 70000 (0x11170) gives "011170".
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
      // The pair is written as one group and ++i skips the second byte; for example, bytes 41 B0
      // A1 give "41 B0A1 ".
      const uint8_t next = i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0;
      out += hex2(b) + hex2(next) + u' ';
      ++i;
    }
  }
  return out;
}

}  // namespace dalvo
