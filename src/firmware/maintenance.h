#pragma once
// The device-wide maintenance commands: reading the microcontroller identity
// and running mode, restart and factory reset. Here: judging their answers and
// the texts the status field shows.
#include <QString>
#include <cstdint>
#include <optional>

#include "device/device_link.h"

namespace dalvo {

// Error number of the identity reads: 0 valid, 1 a checksum-correct report with
// another code (or, for the identity, a payload length other than 10),
// 2 checksum mismatch, 3 no complete report.
int IdentityReadError(const Reply& reply);

// "ID Info=0x%08X; 0x%04X; 0x%04X; 0x%04X\r\n" from the 10 payload bytes:
// value A (bytes 0-3), C (6-7), B (4-5), D (8-9), little-endian.
QString FormatMcuId(const uint8_t* payload);

// Status texts of the answers. An empty optional leaves the field as it is.
QString McuIdText(const Reply& reply);
std::optional<QString> McuModeText(const Reply& reply);
// Restart and factory reset: success text when the answer is valid with status 0.
QString RestartText(const Reply& reply);
QString FactoryResetText(const Reply& reply);

// Read attempts of the commands.
constexpr int kRestartAttempts = 5;
constexpr int kFactoryResetAttempts = 5;
constexpr int kIdentityAttempts = 1;

}  // namespace dalvo
