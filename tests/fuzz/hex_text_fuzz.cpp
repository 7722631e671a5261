// Hex command text: reading one command and packing a line's commands, then
// formatting what was read and reading it again gives the same bytes.
#include <algorithm>
#include <array>

#include "cmdlist/hex_text.h"
#include "fuzz_support.h"

using namespace dalvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int limit = in.Byte() % 2 ? 52 : 32;
  const int firmware = in.Byte();
  std::array<uint8_t, kCmdAreaSize> area{};
  in.Bytes(area.data(), 4);   // what the line held before
  const QString text = in.RestAsText();

  // One command.
  ByteList list;
  list.count = 7;
  const HexOutcome one = ParseHexBytes(text, list);
  if (one.ok()) {
    FUZZ_CHECK(one.total == list.count && one.message.isEmpty());
    ByteList again;
    const QString formatted = FormatHexBytes(list.bytes.data(), list.count);
    FUZZ_CHECK(formatted.size() == 3 * list.count);
    FUZZ_CHECK(ParseHexBytes(formatted, again).ok());
    FUZZ_CHECK(again.count == list.count &&
               std::equal(list.bytes.begin(), list.bytes.begin() + list.count, again.bytes.begin()));
  } else {
    FUZZ_CHECK(one.total == 0 && !one.message.isEmpty() && list.count == 7);
  }

  // The commands of a line.
  const std::array<uint8_t, kCmdAreaSize> before = area;
  uint8_t count = 0xEE;
  const HexOutcome packed = PackCommandText(text, count, area, limit, firmware);
  if (!packed.ok()) {
    FUZZ_CHECK(packed.total == 0 && !packed.message.isEmpty());
    FUZZ_CHECK(count == 0xEE && area == before);
    return 0;
  }
  int total = -1;
  FUZZ_CHECK(CommandAreaFits(count, area, limit, &total));
  FUZZ_CHECK(total == packed.total);
  const int used = count + total;   // length bytes and command bytes
  // After the commands: at most one length byte 0 (a text ending in an empty
  // command), everything else as it was.
  if (used < kCmdAreaSize) {
    FUZZ_CHECK(area[used] == before[used] || area[used] == 0);
    FUZZ_CHECK(std::equal(area.begin() + used + 1, area.end(), before.begin() + used + 1));
  }

  const QString shown = FormatCommandArea(count, area);
  std::array<uint8_t, kCmdAreaSize> area2{};
  uint8_t count2 = 0;
  const HexOutcome repacked = PackCommandText(shown, count2, area2, limit, firmware);
  FUZZ_CHECK(repacked.ok() && repacked.total == packed.total && count2 == count);
  FUZZ_CHECK(std::equal(area.begin(), area.begin() + used, area2.begin()));
  return 0;
}
