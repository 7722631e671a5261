#pragma once
// Pieces shared by the settings groups: checking a number edit's text, and
// checking a settings read answer. (Number edits are read with
// common/decimal_text.h.)
#include <QString>
#include <cstdint>

namespace dalvo {

struct Reply;

namespace config {

// True when text is a plain decimal number (digits only, at least one, blanks
// around allowed) whose value lies within 0..maxValue.
bool IsDecimalInRange(const QString& text, uint32_t maxValue);
// The same plain decimal number (at most 10 digits) read into *value.
bool ReadPlainDecimal(const QString& text, uint64_t* value);

// Error number of a settings read answer, the first that applies:
// 5 no complete report, 4 checksum mismatch, 3 wrong response code,
// 2 status byte not 0, 1 record size byte not expectedSize; 0 when the answer
// is good. The record then starts at payload byte 2.
int CheckSettingsAnswer(const Reply& reply, uint8_t expectedSize);

// True when the answer to a write is valid and its status byte is 0.
bool WriteAccepted(const Reply& reply);

}  // namespace config
}  // namespace dalvo
