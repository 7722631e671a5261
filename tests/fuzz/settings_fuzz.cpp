// The settings groups (serial, switches, byte stream, Modbus master): the
// checks of read answers on any report, records that travel through a write
// payload and back through the device's answer unchanged, the corrections of
// a read record, the stream packet and the rules of the edit fields.
#include <array>
#include <cstring>

#include "common/decimal_text.h"
#include "config/dmx_to_uart.h"
#include "config/modbus_master.h"
#include "config/serial_setting.h"
#include "config/settings_common.h"
#include "config/switch_setting.h"
#include "device/device_link.h"
#include "fuzz_support.h"

using namespace dalvo;
using namespace dalvo::config;

namespace {

// The reply the tool takes from the report for a request of command.
Reply ReplyFrom(const Report& report, int transferred, uint8_t command) {
  Reply reply;
  reply.report = report;
  reply.transferred = transferred;
  reply.checksumOk = FrameChecksumOk(report);
  reply.codeOk = report[1] == ResponseCode(command);
  return reply;
}

// The device's good answer to a read: status 0, then the write payload
// (record size or entry count, then the record).
template <std::size_t N>
Reply DeviceAnswer(uint8_t command, const std::array<uint8_t, N>& writePayload) {
  std::array<uint8_t, N + 1> payload{};
  std::memcpy(payload.data() + 1, writePayload.data(), N);
  Report report{};
  BuildFrameInto(report, ResponseCode(command), static_cast<uint8_t>(N + 1), payload.data());
  return ReplyFrom(report, kReportSize, command);
}

// Checks one group: the answer check on the fuzzed report agrees with the
// common rules, and a record from the input survives a write payload and a
// read answer.
template <class Record, class Check, class Payload>
void CheckGroup(const Reply& fuzzed, uint8_t readCommand, uint8_t sizeByte, const Record& input,
                Check check, Payload writePayload) {
  Record record{};
  const int error = check(fuzzed, &record);
  FUZZ_CHECK(error >= 0 && error <= 5);
  FUZZ_CHECK(error == CheckSettingsAnswer(fuzzed, sizeByte));
  if (error == 0) {
    FUZZ_CHECK(fuzzed.valid());
    FUZZ_CHECK(std::memcmp(&record, fuzzed.payload() + 2, sizeof record) == 0);
  }
  const auto payload = writePayload(input);
  FUZZ_CHECK(payload[0] == sizeByte && std::memcmp(payload.data() + 1, &input, sizeof input) == 0);
  Record back{};
  FUZZ_CHECK(check(DeviceAnswer(readCommand, payload), &back) == 0);
  FUZZ_CHECK(std::memcmp(&back, &input, sizeof back) == 0);
}

int CheckBytes(uint8_t mode) {
  switch (mode) {
    case kNegativeSum8: case kSum8: return 1;
    case kSum16: case kModbusCrc16: return 2;
    default: return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  Report report{};
  in.Bytes(report.data(), report.size());
  const uint8_t control = in.Byte();
  const int transferred = control & 0x80 ? control % (kReportSize + 1) : kReportSize;
  if (control & 0x40) fuzz::SetChecksum(report);   // to reach the checks after the checksum

  MySerialSetting serial;
  MySwitchSetting switches;
  MyDmxToUart stream;
  MyModbusMaster modbus;
  in.Bytes(reinterpret_cast<uint8_t*>(&serial), sizeof serial);
  in.Bytes(reinterpret_cast<uint8_t*>(&switches), sizeof switches);
  in.Bytes(reinterpret_cast<uint8_t*>(&stream), sizeof stream);
  in.Bytes(reinterpret_cast<uint8_t*>(&modbus), sizeof modbus);
  modbus.reserved = 0;   // the tool always writes it as 0
  const uint16_t versionRaw = in.Word();
  std::array<uint8_t, 512> dmx{};
  in.Bytes(dmx.data(), 16);
  const QString text = in.RestAsText();

  CheckGroup(ReplyFrom(report, transferred, CMD_READ_SERIAL), CMD_READ_SERIAL, kSerialRecordSize, serial,
             CheckSerialAnswer, SerialWritePayload);
  CheckGroup(ReplyFrom(report, transferred, CMD_READ_SWITCH), CMD_READ_SWITCH, kSwitchEntries, switches,
             CheckSwitchAnswer, SwitchWritePayload);
  CheckGroup(ReplyFrom(report, transferred, CMD_GET_DMX_TO_UART), CMD_GET_DMX_TO_UART, kDmxToUartRecordSize,
             stream, CheckDmxToUartAnswer, DmxToUartWritePayload);
  CheckGroup(ReplyFrom(report, transferred, CMD_READ_MODBUS_MASTER), CMD_READ_MODBUS_MASTER,
             kModbusRecordSize, modbus, CheckModbusAnswer, ModbusWritePayload);
  const Reply modbusWrite = ReplyFrom(report, transferred, CMD_WRITE_MODBUS_MASTER);
  if (modbusWrite.complete()) FUZZ_CHECK(!ModbusWriteResultText(modbusWrite).isEmpty());
  FUZZ_CHECK(WriteAccepted(modbusWrite) == (modbusWrite.valid() && modbusWrite.status() == 0));

  // A corrected record needs no further correction.
  MySerialSetting corrected = serial;
  CorrectReadRecord(corrected);
  FUZZ_CHECK(!CorrectReadRecord(corrected));
  FUZZ_CHECK(corrected.rs485Address >= 1 && corrected.rs485Address <= 254 && corrected.dmxAddress <= 511);

  for (const MySwitchEntry& entry : switches.key) {
    const KeyModeFields f = DecodeKeyMode(entry.keyMode, versionRaw);
    FUZZ_CHECK(f.onScene.has_value() == f.offScene.has_value());
    if (f.onScene) FUZZ_CHECK(*f.onScene <= kSceneCount && *f.offScene <= kSceneCount);
  }

  // The packet: head, start and total, one value per channel, the check bytes.
  const std::vector<uint8_t> packet = BuildStreamPacket(stream, dmx);
  const size_t head = std::min<size_t>(stream.headLength, kHeadField);
  FUZZ_CHECK(packet.size() == head + 4 + stream.totalChannels + CheckBytes(stream.checkMode));
  FUZZ_CHECK(std::memcmp(packet.data(), stream.head, head) == 0);

  // The edit fields.
  const AddressRule rs485 = Rs485AddressRule(text);
  FUZZ_CHECK(rs485.resetText ? rs485.value == 1 : rs485.value >= 1 && rs485.value <= 254);
  const AddressRule dmxAddress = DmxAddressRule(text);
  FUZZ_CHECK(dmxAddress.value <= 511);
  FUZZ_CHECK(DmxAddressForWrite(text) <= 511);
  const int startIndex = versionRaw % 512;
  const ChannelRange total = TotalChannelsRule(startIndex, text);
  FUZZ_CHECK(total.total >= 1 && startIndex + total.total <= 512 && !total.rangeText.isEmpty());
  const ChannelRange start = StartChannelRule(startIndex, text);
  FUZZ_CHECK(startIndex + start.total <= 512);
  IntervalOutOfRange(text);
  BaudRateIndex(static_cast<uint32_t>(ParseDecimalLong(text)));
  const int bad = FirstNonHexCharacter(text);
  FUZZ_CHECK(bad >= -1 && bad < text.size());
  const auto hexOrBlank = [](QChar c) {
    return c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  };
  for (qsizetype i = 0; i < (bad < 0 ? text.size() : bad); ++i) FUZZ_CHECK(hexOrBlank(text[i]));
  if (bad >= 0) FUZZ_CHECK(!hexOrBlank(text[bad]));
  if (IsDecimalInRange(text, 65535)) FUZZ_CHECK(ParseDecimalLong(text.trimmed()) <= 65535);
  return 0;
}
