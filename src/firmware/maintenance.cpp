/*
 * Judges the answers of the identity, mode, restart and factory-reset requests and turns them into
 * status texts. IdentityReadError ranks what is wrong with a reply. McuIdText adds a payload
 * length check and formats the identity bytes, and McuModeText maps the status byte to a mode
 * text. The restart and reset texts share one validity test.
 */
#include "firmware/maintenance.h"

#include <QCoreApplication>

namespace dalvo {

namespace {
constexpr int kMcuIdLength = 10;

// Bytes 01 02 03 04 give 0x04030201.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Pads with zeros to the width and upper-cases: Hex(0xab, 4) gives "00AB".
QString Hex(uint32_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper(); }

QString CommandResultText(const Reply& reply, uint8_t command, const QString& success) {
  // Every failure, whether incomplete, a bad checksum, a wrong response code in report[1] or a
  // nonzero status, gives the same communication error text.
  if (reply.complete() && reply.checksumOk && reply.report[1] == ResponseCode(command) && reply.status() == 0) {
    return success;
  }
  return QCoreApplication::translate("Firmware", "USB communication error!");
}
}  // namespace

int IdentityReadError(const Reply& reply) {
  // The checks run in this order, so a reply that is both incomplete and wrong in its checksum
  // reports 3.
  if (!reply.complete()) return 3;
  if (!reply.checksumOk) return 2;
  if (!reply.codeOk) return 1;
  return 0;
}

QString FormatMcuId(const uint8_t* p) {
  // The fields appear in the order A, C, B, D, not in byte order.
  return QCoreApplication::translate("Firmware", "ID Info=0x%1; 0x%2; 0x%3; 0x%4\r\n")
      .arg(Hex(Le32(p), 8), Hex(Le16(p + 6), 4), Hex(Le16(p + 4), 4), Hex(Le16(p + 8), 4));
}

QString McuIdText(const Reply& reply) {
  int error = IdentityReadError(reply);
  // A correct 0xE0 answer that does not carry the 10 identity bytes is not the
  // answer asked for.
  if (error == 0 && reply.length() != kMcuIdLength) error = 1;
  if (error != 0) return QCoreApplication::translate("Firmware", "Failed to read ID!Err=%1").arg(error);
  return FormatMcuId(reply.payload());
}

std::optional<QString> McuModeText(const Reply& reply) {
  const int error = IdentityReadError(reply);
  if (error != 0) return QCoreApplication::translate("Firmware", "Failed to read running parameters!Err=%1").arg(error);
  // Statuses other than 15 and 16 give no text, so the status field keeps what it showed.
  switch (reply.status()) {
    case 15:
      return QCoreApplication::translate("Firmware", "IAP upgrade mode!");
    case 16:
      return QCoreApplication::translate("Firmware", "Normal APP operation mode!");
    default:
      return std::nullopt;
  }
}

QString RestartText(const Reply& reply) {
  return CommandResultText(reply, CMD_RESTART, QCoreApplication::translate("Firmware", "Restart Successful!"));
}

QString FactoryResetText(const Reply& reply) {
  return CommandResultText(reply, CMD_FACTORY_RESET,
                           QCoreApplication::translate("Firmware", "Factory reset successful!"));
}

}  // namespace dalvo
