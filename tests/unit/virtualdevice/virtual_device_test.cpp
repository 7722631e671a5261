// The emulated converter, byte for byte: its answers to good and malformed
// requests, its stored records and lines, DMX and scenes, the upgrade loader,
// the faults, and the in-process channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "virtualdevice/console.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo::vdev {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Builds a complete report. Byte 0 is left zero, the code goes at 1, the length at 2 and the
// payload from 3. The CRC covers the code, the length and min(length, 60) payload bytes, and is
// stored high byte first at 63 and 64. A lengthByte of 0 or more overrides the real payload size,
// so a test can send a frame whose length disagrees with its payload but whose checksum still
// matches that length.
Report MakeReport(uint8_t code, const Bytes& payload, int lengthByte = -1) {
  Report r{};
  r[1] = code;
  r[2] = static_cast<uint8_t>(lengthByte < 0 ? payload.size() : lengthByte);
  if (!payload.empty()) std::memcpy(r.data() + 3, payload.data(), payload.size());
  // The cap of 60 keeps the CRC range inside the 65-byte report even when the length byte is
  // larger, as in the 61 case below.
  const uint16_t crc = DeviceCrc16(r.data() + 1, std::min<std::size_t>(r[2], 60) + 2);
  r[63] = static_cast<uint8_t>(crc >> 8);
  r[64] = static_cast<uint8_t>(crc & 0xFF);
  return r;
}

// An answer as the tool would see it.
struct Ans {
  Bytes raw;
  uint8_t code() const { return raw[1]; }
  uint8_t length() const { return raw[2]; }
  // The payload is taken by the length byte, not by the size of raw, so status() is simply its
  // first byte.
  Bytes payload() const { return Bytes(raw.begin() + 3, raw.begin() + 3 + length()); }
  uint8_t status() const { return raw[3]; }
  // Recomputes the CRC over the code, the length and the payload, and compares it high byte first
  // with bytes 63 and 64, the same layout MakeReport writes.
  bool checksumOk() const {
    const uint16_t crc = DeviceCrc16(raw.data() + 1, length() + 2u);
    return raw[63] == (crc >> 8) && raw[64] == (crc & 0xFF);
  }
};

// Shortens the device's restart, off-bus, loader and verify delays, so the tests that wait on its
// timer thread finish in milliseconds.
Timing FastTiming() {
  Timing t;
  t.restartDelayMs = 5;
  t.offBusMs = 30;
  t.loaderReadyMs = 5;
  t.verifyMs = 5;
  t.appStartDelayMs = 20;
  return t;
}

// Drives the device directly through HandleReport and TakeAnswer, without any transport, so each
// test sees answers exactly as queued.
struct Bus {
  explicit Bus(Identity id = {}) : dev(std::make_shared<VirtualDevice>(id, FastTiming())) {}
  void Send(uint8_t code, const Bytes& payload = {}, int lengthByte = -1) {
    const Report r = MakeReport(code, payload, lengthByte);
    dev->HandleReport(r.data());
  }
  std::optional<Ans> Take(std::chrono::milliseconds wait = 1000ms) {
    auto a = dev->TakeAnswer(Clock::now() + wait);
    if (!a) return std::nullopt;
    return Ans{*a};
  }
  Ans Request(uint8_t code, const Bytes& payload = {}, int lengthByte = -1) {
    Send(code, payload, lengthByte);
    auto a = Take();
    EXPECT_TRUE(a.has_value()) << "no answer to " << CodeName(code).toStdString();
    // When no answer came, the failure is already recorded and a zeroed report of full size is
    // returned, so the accessors that follow stay in range.
    return a.value_or(Ans{Bytes(kReportSize, 0)});
  }
  // Silent means no answer turned up within 30 ms.
  bool Silent() { return !Take(30ms).has_value(); }
  // Waits (bounded) for a condition the device reaches on its timer thread.
  template <class F>
  static bool WaitFor(F f) {
    const auto end = Clock::now() + 5s;
    while (Clock::now() < end) {
      if (f()) return true;
      std::this_thread::sleep_for(1ms);
    }
    // One last check after the deadline counts a condition reached just as time ran out.
    return f();
  }
  std::shared_ptr<VirtualDevice> dev;
};

// The values wrap at 256; Seq(3, 0xA0) gives A0 A1 A2.
Bytes Seq(int n, int start = 0) {
  Bytes b(n);
  for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i);
  return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DeviceCrc, KnownValues) {
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(DeviceCrc16(digits, 9), 0x4B37);
  const uint8_t restart[] = {0x63, 0x00};
  // These are the code byte and a zero length byte, the exact range the CRC covers in a frame with
  // no payload.
  EXPECT_EQ(DeviceCrc16(restart, 2), 0x4029);
  const uint8_t scene[] = {0x39, 0x01, 0x02};
  EXPECT_EQ(DeviceCrc16(scene, 3), 0x9C21);
  // With no bytes the start value 0xFFFF comes back unchanged.
  EXPECT_EQ(DeviceCrc16(digits, 0), 0xFFFF);
}

// --- settings records --------------------------------------------------------

struct RecordCase {
  const char* name;
  uint8_t write, read;
  int size;
  int lead;   // the byte before the record: its size, or the switch record's entry count
};

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, WrittenRecordReadsBackWholeAndWrongLengthsAreRefused) {
  const auto c = GetParam();
  Bus bus;
  const Bytes record = Seq(c.size, 0xA0);   // reserved bytes too: kept as written
  // The write payload is the lead byte followed by the record; a payload of {0} means status 0,
  // accepted.
  Ans w = bus.Request(c.write, Cat({static_cast<uint8_t>(c.lead)}, record));
  EXPECT_EQ(w.code(), ResponseCode(c.write));
  EXPECT_TRUE(w.checksumOk());
  EXPECT_EQ(w.payload(), Bytes{0});

  Ans r = bus.Request(c.read);
  EXPECT_EQ(r.code(), ResponseCode(c.read));
  // The read answer repeats the status, the lead byte and the stored record.
  EXPECT_EQ(r.payload(), Cat({0, static_cast<uint8_t>(c.lead)}, record));

  // A record length byte one off, and a frame length one short: refused, record kept.
  const Bytes other = Seq(c.size, 0x10);
  // A lead one below the expected value is refused.
  EXPECT_NE(bus.Request(c.write, Cat({static_cast<uint8_t>(c.lead - 1)}, other)).status(), 0);
  // The length byte says c.size while the payload holds c.size + 1 bytes. Because MakeReport
  // computes the CRC over the stated length, the checksum still matches, and the refusal comes
  // from the length check alone.
  EXPECT_NE(bus.Request(c.write, Cat({static_cast<uint8_t>(c.lead)}, other), c.size).status(), 0);
  // A read with one stray payload byte is refused too.
  EXPECT_NE(bus.Request(c.read, {}, 1).status(), 0);
  // None of the three refused requests changed the stored record.
  EXPECT_EQ(bus.Request(c.read).payload(), Cat({0, static_cast<uint8_t>(c.lead)}, record));
}

// The four records share one test; the switch record's lead is its entry count, not its size, and
// the last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordTest,
    ::testing::Values(RecordCase{"serial", CMD_WRITE_SERIAL, CMD_READ_SERIAL, kSerialSize, kSerialSize},
                      RecordCase{"switch", CMD_WRITE_SWITCH, CMD_READ_SWITCH, kSwitchSize, kSwitchEntries},
                      RecordCase{"dmxToUart", CMD_SET_DMX_TO_UART, CMD_GET_DMX_TO_UART, kDmxToUartSize, kDmxToUartSize},
                      RecordCase{"modbus", CMD_WRITE_MODBUS_MASTER, CMD_READ_MODBUS_MASTER,
                                 kModbusMasterSize, kModbusMasterSize}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Malformed, BadChecksumAndOverlongLengthAreIgnoredUnknownCodesRefused) {
  Bus bus;
  const StoredState before = bus.dev->state();
  Report r = MakeReport(CMD_WRITE_SERIAL, Cat({28}, Bytes(28, 0x77)));
  // Flipping one bit of the CRC's low byte makes the checksum fail; such a frame gets no answer
  // and changes no state.
  r[64] ^= 0x01;
  bus.dev->HandleReport(r.data());
  EXPECT_TRUE(bus.Silent());
  EXPECT_EQ(bus.dev->state(), before);

  // Length byte above 60: the checksum range would leave the frame.
  Report big = MakeReport(CMD_READ_SERIAL, {}, 61);
  bus.dev->HandleReport(big.data());
  EXPECT_TRUE(bus.Silent());

  // Still counted as received: the device saw both frames.
  EXPECT_EQ(bus.dev->received().size(), 2u);

  Ans u = bus.Request(0x7A);
  // The answer code is the request code with its top bit set: 0x7A becomes 0xFA, as READ_MODE
  // becomes 0xE5 elsewhere.
  EXPECT_EQ(u.code(), 0xFA);
  EXPECT_EQ(u.status(), kStatusUnknown);
  // Loader commands are unknown to the running application.
  EXPECT_EQ(bus.Request(CMD_UPGRADE_HEADER, Seq(60)).status(), kStatusUnknown);
  // Commands without payload refuse one.
  EXPECT_NE(bus.Request(CMD_FACTORY_RESET, {1}).status(), 0);
  // None of the refused or ignored requests above changed the stored state.
  EXPECT_EQ(bus.dev->state(), before);
}

// --- command list ------------------------------------------------------------

TEST(CommandList, LimitFollowsVersionWordAndLinesReadBack) {
  // Versions 0x0104 and 0x1A00 give 32-byte areas, and 0x0105 and 0x010E give 52; every later step
  // runs once per version.
  for (auto [version, limit] : {std::pair<uint16_t, int>{0x0104, 32}, {0x0105, 52}, {0x010E, 52},
                                {0x1A00, 32}}) {
    SCOPED_TRACE(version);
    Identity id;
    id.version = version;
    Bus bus(id);
    EXPECT_EQ(bus.dev->areaLimit(), limit);
    EXPECT_EQ(bus.Request(CMD_LIST_BEGIN).payload(), Bytes{0});
    // Line 3: two commands, enabled, 300 ms.
    const Bytes area = Cat({3, 0x55, 0xAA, 0x01, 2, 0x10, 0x20}, Bytes(limit - 7, 0));
    // A line record is four header bytes plus the area, where 0x2C, 0x01 is the little-endian 300.
    // With limit 32 the record is 36 bytes, so the write payload is 37 bytes including the line
    // number.
    const Bytes rec = Cat({2, 1, 0x2C, 0x01}, area);
    Ans w = bus.Request(CMD_LIST_WRITE, Cat({3}, rec));
    // A list-write answer holds two bytes, the status and the line number it applies to.
    EXPECT_EQ(w.length(), 2);
    EXPECT_EQ(w.payload(), (Bytes{0, 3}));

    // The other limit's length byte is wrong for this device.
    const int other = limit == 32 ? 52 : 32;
    Ans bad = bus.Request(CMD_LIST_WRITE, Cat({4}, Cat({1, 1, 1, 0}, Bytes(other, 9))));
    EXPECT_EQ(bad.payload(), (Bytes{kStatusBadLength, 4}));
    // Lines are numbered 1 to 32; 0 and 33 are refused as bad values.
    for (uint8_t line : {0, 33})
      EXPECT_EQ(bus.Request(CMD_LIST_WRITE, Cat({line}, rec)).payload(), (Bytes{kStatusBadValue, line}));

    Ans r = bus.Request(CMD_LIST_READ, {3});
    EXPECT_EQ(r.code(), 0x96);
    EXPECT_EQ(r.payload(), Cat({0, 3}, rec));
    Ans empty = bus.Request(CMD_LIST_READ, {4});
    // A line never written reads back as 4 + limit zero bytes.
    EXPECT_EQ(empty.payload(), Cat({0, 4}, Bytes(4 + limit, 0)));
    EXPECT_EQ(bus.Request(CMD_LIST_READ, {33}).payload(), (Bytes{kStatusBadValue, 33}));
    // A read with an extra byte after the line number is a bad length.
    EXPECT_EQ(bus.Request(CMD_LIST_READ, {3, 0}).status(), kStatusBadLength);

    // A new burn begins with an empty table.
    bus.Request(CMD_LIST_BEGIN);
    EXPECT_EQ(bus.Request(CMD_LIST_READ, {3}).payload(), Cat({0, 3}, Bytes(4 + limit, 0)));
  }
}

// The program saves its state file when this listener fires: every change of
// what the device keeps in flash must raise it, and nothing else.
TEST(StoredState, ListenerFiresForEveryStoredChangeOnly) {
  Bus bus;
  int calls = 0;
  // The listener counts how often the device reports a change to stored state.
  bus.dev->SetStoreListener([&] { ++calls; });
  struct Case {
    const char* what;
    uint8_t code;
    Bytes payload;
    bool stores;
  } cases[] = {
      {"list begin", CMD_LIST_BEGIN, {}, true},
      {"list write", CMD_LIST_WRITE, Cat({1}, Bytes(56, 1)), true},
      {"serial write", CMD_WRITE_SERIAL, Cat({28}, Bytes(28, 2)), true},
      {"switch write", CMD_WRITE_SWITCH, Cat({kSwitchEntries}, Bytes(9, 2)), true},
      {"stream write", CMD_SET_DMX_TO_UART, Cat({20}, Bytes(20, 2)), true},
      {"modbus write", CMD_WRITE_MODBUS_MASTER, Cat({8}, Bytes(8, 2)), true},
      {"scene record", CMD_SCENE_RECORD, {2}, true},
      {"factory reset", CMD_FACTORY_RESET, {}, true},
      {"refused write", CMD_WRITE_SERIAL, Cat({27}, Bytes(28, 2)), false},
      {"list read", CMD_LIST_READ, {1}, false},
      {"serial read", CMD_READ_SERIAL, {}, false},
      {"dmx write", CMD_DMX_WRITE, {0, 0, 1, 5}, false},
      {"show scene", CMD_SHOW_SCENE, {2}, false},
  };
  for (const auto& c : cases) {
    calls = 0;
    bus.Send(c.code, c.payload);
    EXPECT_EQ(calls, c.stores ? 1 : 0) << c.what;
    // Answers are thrown away between cases, so the queue cannot fill across the loop.
    bus.dev->ClearAnswers();
  }
}

// --- DMX, scenes, serial output ------------------------------------------------

TEST(Dmx, OutputImageScenesInputAndUart) {
  Bus bus;
  bus.Send(CMD_DMX_FILL, {0x11});
  bus.Send(CMD_DMX_WRITE, Cat({0x00, 0x63, 2}, {0x80, 0x81}));   // channels 100, 101
  // 0x01FF is position 511; two values would run past channel 512, so the whole write is dropped,
  // not cut short, and out[511] keeps 0x11.
  bus.Send(CMD_DMX_WRITE, Cat({0x01, 0xFF, 2}, {1, 2}));         // 511 + 2 > 512: ignored
  // The length byte is 5 while a count of 3 needs 6 bytes, so the write is ignored.
  bus.Send(CMD_DMX_WRITE, Cat({0x00, 0x00, 3}, {1, 2}));         // n does not match length
  EXPECT_TRUE(bus.Silent());                                   // send-only: never answered
  auto out = bus.dev->dmxOutput();
  EXPECT_EQ(out[0], 0x11);
  EXPECT_EQ(out[99], 0x80);
  EXPECT_EQ(out[100], 0x81);
  EXPECT_EQ(out[511], 0x11);

  bus.Send(CMD_SCENE_RECORD, {4});
  // Scene numbers are 1-based: scene 4 is stored in scenes[3].
  EXPECT_EQ(bus.dev->state().scenes[3], out);
  bus.Send(CMD_DMX_FILL, {0});
  bus.Send(CMD_SHOW_SCENE, {4});
  EXPECT_EQ(bus.dev->dmxOutput(), out);
  EXPECT_EQ(bus.dev->shownScene(), 4);
  bus.Send(CMD_DMX_FILL, {0x22});
  const auto scenes = bus.dev->state().scenes;
  bus.Send(CMD_SCENE_RECORD, {7});   // no scene 7
  bus.Send(CMD_SCENE_RECORD, {0});
  // Scene numbers 0 and 7 are refused and leave every stored scene as it was.
  EXPECT_EQ(bus.dev->state().scenes, scenes);

  bus.dev->SetInput(101, 7);
  bus.dev->SetInput(108, 9);
  Ans a = bus.Request(CMD_DMX_READ, {0x00, 0x64});
  EXPECT_EQ(a.code(), 0xB2);
  // The answer holds the signal flag, the position high and low, the count of 8, then the values.
  // Channel 101 is the first value and channel 108 the eighth.
  EXPECT_EQ(a.payload(), (Bytes{1, 0x00, 0x64, 8, 7, 0, 0, 0, 0, 0, 0, 9}));
  bus.dev->SetInputSignal(false);
  // From position 508 (0x01FC) only 512 - 508 = 4 channels remain, so the count is cut to 4, and
  // the flag reads 0 with the signal off.
  EXPECT_EQ(bus.Request(CMD_DMX_READ, {0x01, 0xFC}).payload(), (Bytes{0, 0x01, 0xFC, 4, 0, 0, 0, 0}));

  bus.Send(CMD_UART_SEND, {3, 0xAA, 0xBB, 0xCC});
  // A count of 2 with only one byte after it is ignored, so only the first message is kept.
  bus.Send(CMD_UART_SEND, {2, 0x01});   // count does not match length: ignored
  EXPECT_EQ(bus.dev->uartMessages(), (std::vector<Bytes>{{0xAA, 0xBB, 0xCC}}));
}

// --- maintenance -------------------------------------------------------------

TEST(Maintenance, IdentityModeFactoryResetAndRestart) {
  Identity id;
  id.mcuId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bus bus(id);
  Ans i = bus.Request(CMD_READ_ID);
  EXPECT_EQ(i.code(), 0xE0);
  EXPECT_EQ(i.payload(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(bus.Request(CMD_READ_MODE).payload(), Bytes{kModeApplication});

  bus.Request(CMD_WRITE_SERIAL, Cat({28}, Bytes(28, 0x33)));
  bus.Request(CMD_LIST_WRITE, Cat({1}, Bytes(56, 1)));
  bus.Send(CMD_SCENE_RECORD, {1});
  bus.dev->SetInput(1, 1);
  Ans f = bus.Request(CMD_FACTORY_RESET);
  EXPECT_EQ(f.code(), 0xEE);
  EXPECT_EQ(f.payload(), Bytes{0});
  // The reset clears the stored serial, list and scene back to factory values.
  EXPECT_EQ(bus.dev->state(), StoredState::Factory());

  int events = 0;
  std::vector<bool> seen;
  std::mutex mu;
  // Presence events come from the device's timer thread, so both the vector and the counter are
  // guarded by mu.
  bus.dev->AddPresenceListener([&](bool p) {
    std::lock_guard lock(mu);
    seen.push_back(p);
    ++events;
  });
  EXPECT_EQ(bus.Request(CMD_RESTART).payload(), Bytes{0});
  ASSERT_TRUE(Bus::WaitFor([&] {
    std::lock_guard lock(mu);
    return events == 2;
  }));
  // A restart shows as leaving the bus, then coming back.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(bus.dev->restarts(), 1);
  EXPECT_EQ(bus.dev->state(), StoredState::Factory());   // kept across the restart
}

// --- upgrade loader ----------------------------------------------------------

Bytes StartPayload(uint32_t size, const char* name) {
  // The size is little-endian; 1000 (0x3E8) gives E8 03 00 00. The name follows, ending in a zero
  // byte.
  Bytes p{static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
          static_cast<uint8_t>(size >> 24)};
  for (const char* c = name; *c; ++c) p.push_back(static_cast<uint8_t>(*c));
  p.push_back(0);
  return p;
}

Bytes DataPayload(uint16_t seq, const Bytes& image, std::size_t offset) {
  // The sequence number is big-endian and is followed by at most 58 image bytes, so the last
  // packet holds what is left.
  const std::size_t k = std::min<std::size_t>(58, image.size() - offset);
  Bytes p{static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
  p.insert(p.end(), image.begin() + offset, image.begin() + offset + k);
  return p;
}

void EnterLoader(Bus& bus) {
  // Entering the loader is never answered; the device drops off and comes back in loader mode on
  // its timer thread.
  bus.Send(CMD_ENTER_IAP);
  EXPECT_TRUE(bus.Silent());
  ASSERT_TRUE(Bus::WaitFor([&] { return bus.dev->mode() == kModeLoader && bus.dev->plugged(); }));
}

TEST(Upgrade, FullTransferWithOutOfOrderPacketVerifiesAndRestartsIntoApplication) {
  Bus bus;
  EnterLoader(bus);
  EXPECT_EQ(bus.Request(CMD_READ_MODE).payload(), Bytes{kModeLoader});
  EXPECT_EQ(bus.Request(CMD_READ_SERIAL).status(), kStatusUnknown);   // no settings in the loader
  // A header sent before a start is refused as out of order.
  EXPECT_EQ(bus.Request(CMD_UPGRADE_HEADER, Seq(60)).status(), kStatusOutOfOrder);

  Bytes image(1000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  EXPECT_EQ(bus.Request(CMD_UPGRADE_START, StartPayload(1000, "Lum-Ser.kro")).status(), kStatusNameMismatch);
  EXPECT_EQ(bus.Request(CMD_UPGRADE_START, StartPayload(1000, "lumkey-sertonreg_v1.6.KRO")).status(), 0);

  // The first 128 image bytes go as the header, in chunks of 60, 60 and 8, and each chunk is
  // acknowledged with {0}.
  for (std::size_t off : {0u, 60u, 120u}) {
    const std::size_t k = std::min<std::size_t>(60, 128 - off);
    EXPECT_EQ(bus.Request(CMD_UPGRADE_HEADER, Bytes(image.begin() + off, image.begin() + off + k)).payload(),
              Bytes{0});
  }
  // After the last header chunk, a separate ready answer follows without any new request.
  Ans ready = bus.Take().value();
  EXPECT_EQ(ready.code(), 0xD3);
  EXPECT_EQ(ready.payload(), Bytes{kStatusReady});

  std::size_t offset = 128;
  uint16_t seq = 0;
  // Packet 0 accepted, then packet 0 again: out of order, go on from offset 186 with 1.
  EXPECT_EQ(bus.Request(CMD_UPGRADE_DATA, DataPayload(0, image, 128)).payload(), (Bytes{0, 0, 0}));
  Ans again = bus.Request(CMD_UPGRADE_DATA, DataPayload(0, image, 128));
  // The error payload gives the status, then the expected sequence 1 in two bytes, then the offset
  // 186 = 128 + 58 in four bytes, high byte first.
  EXPECT_EQ(again.payload(), (Bytes{kStatusPacketError, 0, 1, 0, 0, 0, 186}));
  offset = 186;
  seq = 1;
  while (offset < image.size()) {
    Ans a = bus.Request(CMD_UPGRADE_DATA, DataPayload(seq, image, offset));
    ASSERT_EQ(a.payload(), (Bytes{0, 0, static_cast<uint8_t>(seq)}));
    offset += std::min<std::size_t>(58, image.size() - offset);
    ++seq;
  }
  // After 186, 814 bytes remain, which is 14 packets of 58 plus one of 2. Sequences 1 to 15 are
  // sent, leaving seq at 16.
  EXPECT_EQ(seq, 16);
  // Verification is reported later, unasked, with its own answer code.
  Ans verified = bus.Take().value();
  EXPECT_EQ(verified.code(), 0xD4);
  EXPECT_EQ(verified.status(), kStatusFinished);
  EXPECT_EQ(bus.dev->upgradeImage(), image);
  EXPECT_EQ(bus.dev->upgradeFileName(), "lumkey-sertonreg_v1.6.KRO");
  ASSERT_TRUE(Bus::WaitFor([&] { return bus.dev->mode() == kModeApplication && bus.dev->plugged(); }));
  EXPECT_EQ(bus.dev->upgradesCompleted(), 1);
}

TEST(Upgrade, FailedImageCheckReportsThirteenAndStaysInLoader) {
  Bus bus;
  EnterLoader(bus);
  bus.dev->FailVerifyNext();
  const Bytes image = Seq(200);
  bus.Request(CMD_UPGRADE_START, StartPayload(200, "LumKey-SerTonReg.kro"));
  bus.Request(CMD_UPGRADE_HEADER, Bytes(image.begin(), image.begin() + 60));
  bus.Request(CMD_UPGRADE_HEADER, Bytes(image.begin() + 60, image.begin() + 120));
  bus.Request(CMD_UPGRADE_HEADER, Bytes(image.begin() + 120, image.begin() + 128));
  EXPECT_EQ(bus.Take()->status(), kStatusReady);
  // 200 bytes leave 72 after the header: packet 0 carries 58 bytes from 128, and packet 1 carries
  // 14 from 186.
  EXPECT_EQ(bus.Request(CMD_UPGRADE_DATA, DataPayload(0, image, 128)).status(), 0);
  EXPECT_EQ(bus.Request(CMD_UPGRADE_DATA, DataPayload(1, image, 186)).status(), 0);
  EXPECT_EQ(bus.Take()->status(), kStatusCheckFailed);
  EXPECT_EQ(bus.dev->upgradesCompleted(), 0);
  // After the failed check nothing further is sent, and the device stays in the loader.
  EXPECT_TRUE(bus.Silent());
  EXPECT_EQ(bus.Request(CMD_READ_MODE).payload(), Bytes{kModeLoader});
  // A restart leaves the loader.
  bus.Request(CMD_RESTART);
  ASSERT_TRUE(Bus::WaitFor([&] { return bus.dev->mode() == kModeApplication && bus.dev->plugged(); }));
}

TEST(Upgrade, FileNameRule) {
  struct Case {
    const char* name;
    const char* model;
    bool fits;
  } cases[] = {
      {"Lum-Ser.kro", "Lum-Ser", true},
      {"LUM-SER.KRO", "Lum-Ser", true},
      {"Lum-Ser V1.6.kro", "Lum-Ser", true},
      {"Lum-Ser_2.kro", "Lum-Ser", true},
      {"Lum-SerTon.kro", "Lum-Ser", false},     // another model
      {"LumKey-Ser.kro", "LumKey-SerTon", false},
      {"Lum-Ser2.kro", "Lum-Ser", false},
      {"Lum-Ser.bin", "Lum-Ser", false},
      {"fw1.kro", "Lum-Ser", false},
      {".kro", "Lum-Ser", false},
  };
  // A name fits when it starts with the model in any letter case and the model is followed by a
  // space, an underscore or the .kro extension. "Lum-Ser2" and "Lum-SerTon" therefore don't fit
  // "Lum-Ser".
  for (const auto& c : cases)
    EXPECT_EQ(VirtualDevice::FirmwareNameFits(QByteArray(c.name), c.model), c.fits) << c.name;
}

// --- faults ------------------------------------------------------------------

TEST(Faults, EachFaultDamagesTheNextAnswerOnly) {
  Bus bus;
  bus.dev->DropNext(2);
  bus.Send(CMD_READ_MODE);
  bus.Send(CMD_READ_MODE);
  // Both answers are dropped; the third request is answered as usual.
  EXPECT_TRUE(bus.Silent());
  EXPECT_EQ(bus.Request(CMD_READ_MODE).code(), 0xE5);

  bus.dev->CorruptNext();
  Ans c = bus.Request(CMD_READ_MODE);
  EXPECT_EQ(c.code(), 0xE5);
  EXPECT_FALSE(c.checksumOk());
  EXPECT_TRUE(bus.Request(CMD_READ_MODE).checksumOk());

  bus.dev->WrongCodeNext();
  Ans w = bus.Request(CMD_RESTART);
  EXPECT_TRUE(w.checksumOk());
  EXPECT_NE(w.code(), 0xE3);
  // The wrong code still has its top bit set and a valid checksum, so only the code check can
  // catch it.
  EXPECT_GE(w.code(), 0x80);

  bus.dev->ShortNext(10);
  bus.Send(CMD_READ_MODE);
  // The shortened answer comes out as a 10-byte buffer, and the next answer is full size again.
  EXPECT_EQ(bus.Take()->raw.size(), 10u);
  EXPECT_EQ(bus.Request(CMD_READ_MODE).raw.size(), 65u);

  bus.dev->RefuseNext(5);
  const StoredState before = bus.dev->state();
  // The forced status 5 is returned instead of 0, and the write does not reach stored state.
  EXPECT_EQ(bus.Request(CMD_WRITE_SERIAL, Cat({28}, Bytes(28, 1))).payload(), Bytes{5});
  EXPECT_EQ(bus.dev->state(), before);
  EXPECT_EQ(bus.Request(CMD_WRITE_SERIAL, Cat({28}, Bytes(28, 1))).payload(), Bytes{0});
}

TEST(Faults, LateAnswerGoesStaleAndReachesTheNextRead) {
  Bus bus;
  bus.dev->LateNext(150);
  bus.Send(CMD_READ_ID);
  // The answer comes 150 ms late, so a 20 ms read misses it.
  EXPECT_FALSE(bus.Take(20ms).has_value());   // the tool's read gives up
  bus.Send(CMD_READ_MODE);
  Ans first = bus.Take().value();
  // The late answer waits in the queue, so the next read gets it ahead of the answer to its own
  // request.
  EXPECT_EQ(first.code(), 0xE0);              // stale answer of the earlier command
  EXPECT_EQ(bus.Take()->code(), 0xE5);        // answers keep their order
}

// --- in-process channel --------------------------------------------------------

TEST(InProcess, EnumerateOpenUnplugAndReplugLikeAHidChannel) {
  Identity id;
  id.product = "Key-Ser";
  id.version = 0x0104;
  auto dev = std::make_shared<VirtualDevice>(id, FastTiming());
  auto t = MakeInProcessTransport(dev);
  std::mutex mu;
  std::vector<std::pair<QString, bool>> events;
  t->SetPresenceCallback([&](const QString& path, bool arrived) {
    std::lock_guard lock(mu);
    events.emplace_back(path, arrived);
  });
  auto list = t->Enumerate();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, kInProcessPath);
  EXPECT_EQ(list[0].product, "Key-Ser");
  EXPECT_EQ(list[0].version, 0x0104);
  EXPECT_EQ(list[0].manufacturer, "Dalvo Lighting Co., Ltd");
  // Only kInProcessPath can be opened.
  EXPECT_FALSE(t->Open("inproc:1"));
  ASSERT_TRUE(t->Open(kInProcessPath));

  Report r = MakeReport(CMD_READ_MODE, {});
  Report in{};
  ASSERT_TRUE(t->Write(r.data(), 200));
  EXPECT_EQ(t->Read(in.data(), 100), 65);
  EXPECT_EQ(in[1], 0xE5);
  // A read with nothing queued returns 0 once its wait runs out.
  EXPECT_EQ(t->Read(in.data(), 10), 0);   // nothing more

  dev->Unplug(40);
  EXPECT_TRUE(t->Enumerate().empty());
  // While unplugged the device is not listed and writes fail.
  EXPECT_FALSE(t->Write(r.data(), 200));
  ASSERT_TRUE(Bus::WaitFor([&] { return dev->plugged(); }));
  // The old handle stays dead; a new opening works.
  EXPECT_FALSE(t->Write(r.data(), 200));
  ASSERT_TRUE(t->Open(kInProcessPath));
  EXPECT_TRUE(t->Write(r.data(), 200));
  EXPECT_EQ(t->Read(in.data(), 100), 65);
  std::lock_guard lock(mu);
  // The presence callback saw exactly one departure and one arrival, in that order.
  EXPECT_EQ(events, (std::vector<std::pair<QString, bool>>{{kInProcessPath, false}, {kInProcessPath, true}}));
}

TEST(InProcess, WakeAndUnplugEndAWaitingRead) {
  auto dev = std::make_shared<VirtualDevice>(Identity{}, FastTiming());
  auto t = MakeInProcessTransport(dev);
  ASSERT_TRUE(t->Open(kInProcessPath));
  for (int round = 0; round < 2; ++round) {
    std::atomic<int> got{-1};
    std::thread reader([&] {
      Report in{};
      got = t->Read(in.data(), 10000);
    });
    std::this_thread::sleep_for(20ms);   // let the read start waiting (either way it must end)
    // Round 0 ends the read with Wake and round 1 with Unplug; both must make the 10-second read
    // return 0 right away.
    if (round == 0) t->Wake(); else dev->Unplug();
    reader.join();
    EXPECT_EQ(got.load(), 0);
  }
}

// Two threads use one channel the way the window thread and the worker do (one
// exchange at a time under a lock) while the device comes and goes.
TEST(InProcess, ConcurrentExchangesWhileUnplugging) {
  auto dev = std::make_shared<VirtualDevice>(Identity{}, FastTiming());
  auto t = MakeInProcessTransport(dev);
  std::atomic<int> presence{0};
  t->SetPresenceCallback([&](const QString&, bool) { ++presence; });
  ASSERT_TRUE(t->Open(kInProcessPath));
  std::mutex exchange;
  std::atomic<int> answers{0};
  std::atomic<bool> done{false};
  auto worker = [&](uint8_t code) {
    while (!done) {
      std::lock_guard lock(exchange);
      // Holding the lock while skipping keeps the two threads taking turns as the device comes and
      // goes.
      if (!dev->plugged()) continue;
      // A failed write means the handle died with an unplug, so the thread opens a new one before
      // trying again.
      if (!t->IsOpen() || !t->Write(MakeReport(code, {}).data(), 200)) {
        t->Open(kInProcessPath);
        continue;
      }
      Report in{};
      if (t->Read(in.data(), 50) == 65) ++answers;
    }
  };
  std::thread a(worker, CMD_READ_MODE), b(worker, CMD_READ_SERIAL);
  for (int i = 0; i < 5; ++i) {
    dev->Unplug(2);
    std::this_thread::sleep_for(3ms);
  }
  EXPECT_TRUE(Bus::WaitFor([&] { return dev->plugged(); }));
  // Both threads get answers again once the device is back for good.
  const int before = answers.load();
  // More than ten new answers after the last replug show both threads working again.
  const bool more = Bus::WaitFor([&] { return answers.load() > before + 10; });
  done = true;
  a.join();
  b.join();
  EXPECT_TRUE(more);
  EXPECT_GE(presence.load(), 2);
}

}  // namespace
}  // namespace dalvo::vdev

namespace dalvo::vdev {
namespace {

// A flood of reports keeps only the last ones, and a tool that does not read
// finds only the newest answers waiting: memory stays bounded either way.
TEST(Bounds, HistoryAndAnswerBacklogKeepTheNewest) {
  Bus bus;
  EXPECT_EQ(bus.dev->historyLimit(), kDefaultHistory);
  bus.dev->SetHistoryLimit(10);
  const int total = static_cast<int>(kMaxBacklog) + 44;
  // Each of these reports is answered, so the backlog overflows by 44 and the oldest 44 answers
  // are dropped.
  for (int i = 0; i < total; ++i) bus.Send(CMD_READ_SWITCH, {}, 0);   // answered, each
  const Report bad = [] {
    Report r = MakeReport(CMD_READ_MODE, {});
    r[64] ^= 0xFF;   // damaged: kept in the history, not answered
    return r;
  }();
  for (int i = 0; i < 3; ++i) bus.dev->HandleReport(bad.data());
  const auto seen = bus.dev->received();
  // With a limit of 10, the history holds the last seven switch reads followed by the three
  // damaged reports.
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.back(), bad);
  EXPECT_EQ(seen.front()[1], CMD_READ_SWITCH);

  // The damaged reports are not answered, so the dropped count is 44, the overflow of the switch
  // reads alone.
  EXPECT_EQ(bus.dev->droppedAnswers(), 44u);
  int answers = 0;
  while (bus.Take(0ms)) ++answers;
  // Draining with a zero wait finds exactly kMaxBacklog answers waiting.
  EXPECT_EQ(answers, static_cast<int>(kMaxBacklog));
}

TEST(Console, OverlongLineIsRefusedAndTheNextOneIsRead) {
  std::istringstream in(std::string(kMaxConsoleLine + 10, 'x') + "\nstatus\r\n" + std::string(kMaxConsoleLine, 'y'));
  std::string line;
  bool tooLong = false;
  ASSERT_TRUE(ReadConsoleLine(in, &line, &tooLong));
  // The overlong line is consumed and flagged, not returned, so reading carries on at the next
  // line.
  EXPECT_TRUE(tooLong);
  ASSERT_TRUE(ReadConsoleLine(in, &line, &tooLong));
  EXPECT_FALSE(tooLong);
  // The trailing \r is stripped along with the line end.
  EXPECT_EQ(line, "status");
  // A final line exactly at the limit and with no line end is still returned, and is not flagged
  // as too long.
  ASSERT_TRUE(ReadConsoleLine(in, &line, &tooLong));   // exactly the limit, no line end
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(line.size(), kMaxConsoleLine);
  // At the end of input the read returns false.
  EXPECT_FALSE(ReadConsoleLine(in, &line, &tooLong));
}

}  // namespace
}  // namespace dalvo::vdev
