/*
 * Wraps the core hex readers so a failure becomes a warning box. Each wrapper runs the core
 * function, shows its message in a box with the standard caption when there is one, and returns
 * the core total. The WindowContext overloads take the dialogs and owner window from the context.
 */
#include "cmdlist/ui/hex_text_ui.h"

#include "device/device_link.h"
#include "device/ui/user_dialogs.h"
#include "device/ui/window_context.h"

namespace dalvo {
namespace {

// A non-empty message is shown whatever the total is. The total is returned either way, so callers
// test that and not the message.
int ShowOutcome(UserDialogs& dialogs, QWidget* owner, const HexOutcome& outcome) {
  if (!outcome.message.isEmpty())
    dialogs.ShowMessage(owner, outcome.message, StandardCaption(), UserDialogs::Icon::Warning);
  return outcome.total;
}

}  // namespace

int ParseHexBytes(UserDialogs& dialogs, QWidget* owner, const QString& text, ByteList& out) {
  return ShowOutcome(dialogs, owner, ParseHexBytes(text, out));
}

int ParseHexBytes(const WindowContext& ctx, const QString& text, ByteList& out) {
  return ParseHexBytes(*ctx.dialogs, ctx.window, text, out);
}

int PackCommandText(UserDialogs& dialogs, QWidget* owner, const QString& text, uint8_t& cmdCount,
                    std::span<uint8_t, kCmdAreaSize> cmdArea, int cmdAreaLimit,
                    int firmwareVersion) {
  return ShowOutcome(dialogs, owner,
                PackCommandText(text, cmdCount, cmdArea, cmdAreaLimit, firmwareVersion));
}

int PackCommandText(const WindowContext& ctx, const QString& text, uint8_t& cmdCount,
                    std::span<uint8_t, kCmdAreaSize> cmdArea) {
  // Before any device was found the limit is 32 and the version number 0.
  const int limit = ctx.link ? ctx.link->cmdAreaLimit() : 32;
  const int version = ctx.link ? ctx.link->firmwareVersion() : 0;
  return PackCommandText(*ctx.dialogs, ctx.window, text, cmdCount, cmdArea, limit, version);
}

}  // namespace dalvo
