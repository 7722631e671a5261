#pragma once
// The hex text readers for the windows: they read the text like the core
// functions of cmdlist/hex_text.h and show what went wrong in a message box
// with the standard caption, owned by the given window.
#include <QString>
#include <cstdint>
#include <span>

#include "cmdlist/hex_text.h"

class QWidget;

namespace dalvo {

class UserDialogs;
struct WindowContext;

// Returns the number of bytes read (0 after a failure, out unchanged).
int ParseHexBytes(UserDialogs& dialogs, QWidget* owner, const QString& text, ByteList& out);
// Owner: ctx.window.
int ParseHexBytes(const WindowContext& ctx, const QString& text, ByteList& out);

// Returns the total (0 after a failure, targets unchanged). The limit and the
// firmware version number are passed explicitly ...
int PackCommandText(UserDialogs& dialogs, QWidget* owner, const QString& text, uint8_t& cmdCount,
                    std::span<uint8_t, kCmdAreaSize> cmdArea, int cmdAreaLimit,
                    int firmwareVersion);
// ... or taken from the attached device's link at the moment of the call.
int PackCommandText(const WindowContext& ctx, const QString& text, uint8_t& cmdCount,
                    std::span<uint8_t, kCmdAreaSize> cmdArea);

}  // namespace dalvo
