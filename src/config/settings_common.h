#pragma once
// Pieces shared by the settings groups: reading the numbers of edit texts the
// way the device tool always has, and checking a settings read answer.
#include <QString>
#include <cstdint>

namespace dalvo {

struct Reply;

namespace config {

// The decimal number at the start of text: leading blanks, an optional sign,
// then digits; anything after the digits is ignored. An empty text or one that
// does not start with a number gives 0. Digits beyond the range of 32 bits wrap.
int32_t LeadingNumber(const QString& text);

// The number of text as the edit handlers take it: unsigned 16-bit (wrapping).
inline uint16_t LeadingNumberU16(const QString& text) {
  return static_cast<uint16_t>(LeadingNumber(text));
}

// True when text is a plain decimal number (digits only, at least one, blanks
// around allowed) whose value lies within 0..maxValue.
bool IsDecimalInRange(const QString& text, uint32_t maxValue);

// Error number of a settings read answer, the first that applies:
// 5 no complete report, 4 checksum mismatch, 3 wrong response code,
// 2 status byte not 0, 1 record size byte not expectedSize; 0 when the answer
// is good. The record then starts at payload byte 2.
int CheckSettingsAnswer(const Reply& reply, uint8_t expectedSize);

// True when the answer to a write is valid and its status byte is 0.
bool WriteAccepted(const Reply& reply);

}  // namespace config
}  // namespace dalvo
