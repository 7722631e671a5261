/*
 * Reads a decimal integer the way strtol does: it skips blanks, takes one sign, adds up digits in
 * 64 bits and clamps the result to the signed 32-bit range.
 */
#include "common/decimal_text.h"

#include <limits>

namespace dalvo {

int32_t ParseDecimalLong(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  // White space as isspace() knows it.
  while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  int64_t value = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // The cap keeps long digit runs from overflowing the accumulator, and 2147483648 negates to
    // exactly kMin, so "-99999999999" gives -2147483648.
    if (value > kMax + 1) value = kMax + 1;   // saturate; the sign decides the limit
  }
  if (negative) value = -value;
  return static_cast<int32_t>(value < kMin ? kMin : value > kMax ? kMax : value);
}

}  // namespace dalvo
