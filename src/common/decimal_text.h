#pragma once
// Numbers typed into the windows, read the way the C library's strtol reads
// them with a 32-bit long.
#include <QString>
#include <cstdint>

namespace dalvo {

// Leading white space, an optional sign, decimal digits up to the first other
// character; no digits give 0; values beyond the signed 32-bit range are
// clamped to its limits.
int32_t ParseDecimalLong(const QString& text);

// The same number kept in 16 bits (modulo 65536), for fields taken as unsigned
// 16-bit numbers: 65537 is 1, and a number beyond 32 bits is its clamped
// value's low 16 bits, never a wrapped small one.
inline uint16_t ParseDecimalU16(const QString& text) {
  return static_cast<uint16_t>(static_cast<uint32_t>(ParseDecimalLong(text)) & 0xFFFFu);
}

}  // namespace dalvo
