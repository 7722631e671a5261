#pragma once
// The two converters of the main window: a decimal number shown in hexadecimal,
// and the bytes of a text in the tool's ANSI code page.
#include <QString>
#include <cstdint>

namespace dalvo {

// The value (taken as unsigned 32-bit) in upper-case hex, zero-padded to 2, 4, 6
// or 8 digits, whichever is the smallest that holds it.
QString DecimalTextToHex(const QString& text);

// The bytes of text in the ANSI code page: a byte below 0x80 as "%02X ", a byte
// of 0x80 or above together with the byte after it as "%02X%02X " (a lead byte
// at the very end pairs with the terminating zero, 00). Characters the code page
// cannot hold show as '?' (3F).
QString TextToCodeHex(const QString& text);

}  // namespace dalvo
