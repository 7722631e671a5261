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

}  // namespace dalvo
