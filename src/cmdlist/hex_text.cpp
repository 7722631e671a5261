#include "cmdlist/hex_text.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace dalvo {
namespace {

enum class CharClass { HexDigit, Separator, CommandSeparator, Illegal };

CharClass Classify(QChar c, int* value) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') {
    *value = u - u'0';
    return CharClass::HexDigit;
  }
  if (u >= u'A' && u <= u'F') {
    *value = u - u'A' + 10;
    return CharClass::HexDigit;
  }
  if (u >= u'a' && u <= u'f') {
    *value = u - u'a' + 10;
    return CharClass::HexDigit;
  }
  if (u == u' ' || u == u'\r' || u == u'\n') return CharClass::Separator;
  if (u == u';') return CharClass::CommandSeparator;
  return CharClass::Illegal;
}

HexOutcome Failure(HexError error, QString message) {
  HexOutcome out;
  out.error = error;
  out.message = std::move(message);
  return out;
}

// Builds bytes from digits: two digits make a byte, a lone digit before a
// separator (or the end) makes a byte of its own value.
class ByteBuilder {
 public:
  // Returns true and sets *byte when a byte is complete.
  bool Digit(int value, uint8_t* byte) {
    if (pending_ < 0) {
      pending_ = value;
      return false;
    }
    *byte = static_cast<uint8_t>(pending_ * 16 + value);
    pending_ = -1;
    return true;
  }
  // A separator or the end: flushes a pending digit.
  bool Flush(uint8_t* byte) {
    if (pending_ < 0) return false;
    *byte = static_cast<uint8_t>(pending_);
    pending_ = -1;
    return true;
  }

 private:
  int pending_ = -1;
};

}  // namespace

QString IllegalCharactersText() { return QCoreApplication::translate("CommandText", "Illegal characters!"); }

QString TooManyBytesText() {
  return QCoreApplication::translate("CommandText", "Too many bytes! At most 255 bytes can be read at a time.");
}

QString CommandTooLongText(int cmdAreaLimit, int firmwareVersion) {
  const QString lead =
      firmwareVersion >= 15
          ? QCoreApplication::translate("CommandText", "The command is too long!!Supports up to 51 bytes,V1.5 MaxLen=")
          : QCoreApplication::translate("CommandText",
                                        "The command is too long!!You can upgrade to V1.5, Supports up to 51 bytes;The "
                                        "current version supports MaxLen=");
  return lead + QCoreApplication::translate("CommandText", "%1 Bytes").arg(cmdAreaLimit - 1);
}

HexOutcome ParseHexBytes(const QString& text, ByteList& out) {
  ByteList result;
  int count = 0;
  ByteBuilder builder;
  auto append = [&](uint8_t b) {
    if (count >= kMaxByteListCount) return false;
    result.bytes[static_cast<size_t>(count++)] = b;
    return true;
  };
  for (const QChar c : text) {
    int value = 0;
    uint8_t b = 0;
    switch (Classify(c, &value)) {
      case CharClass::HexDigit:
        if (builder.Digit(value, &b) && !append(b))
          return Failure(HexError::TooManyBytes, TooManyBytesText());
        break;
      case CharClass::Separator:
        if (builder.Flush(&b) && !append(b))
          return Failure(HexError::TooManyBytes, TooManyBytesText());
        break;
      case CharClass::CommandSeparator:
      case CharClass::Illegal:
        return Failure(HexError::IllegalCharacters, IllegalCharactersText());
    }
  }
  uint8_t b = 0;
  if (builder.Flush(&b) && !append(b)) return Failure(HexError::TooManyBytes, TooManyBytesText());
  result.count = static_cast<uint8_t>(count);
  out.count = result.count;
  std::copy_n(result.bytes.begin(), count, out.bytes.begin());
  HexOutcome ok;
  ok.total = count;
  return ok;
}

HexOutcome PackCommandText(const QString& text, uint8_t& cmdCount,
                           std::span<uint8_t, kCmdAreaSize> cmdArea, int cmdAreaLimit,
                           int firmwareVersion) {
  const int limit = std::clamp(cmdAreaLimit, 0, kCmdAreaSize);
  // Work on a copy: the targets change only on success, and bytes after the
  // last command keep their previous content.
  std::array<uint8_t, kCmdAreaSize> area{};
  std::copy(cmdArea.begin(), cmdArea.end(), area.begin());
  int next = 0;    // next free position of the area
  int count = 0;   // commands placed
  int total = 0;   // their bytes, without the length bytes
  // The current command. Its length is counted in full; only the bytes that can
  // still fit under the limit are kept (a longer command is refused at its end).
  std::vector<uint8_t> current;
  int currentLength = 0;
  ByteBuilder builder;

  auto add = [&](uint8_t b) {
    if (currentLength < kCmdAreaSize) current.push_back(b);
    ++currentLength;
  };
  auto tooLong = [&] {
    return Failure(HexError::TooLong, CommandTooLongText(cmdAreaLimit, firmwareVersion));
  };
  // Ends the current command of n >= 1 bytes; false when it does not fit.
  auto place = [&]() {
    const int n = currentLength;
    if (next + 1 + n > limit) return false;
    area[static_cast<size_t>(next)] = static_cast<uint8_t>(n);
    std::copy(current.begin(), current.end(), area.begin() + next + 1);
    next += 1 + n;
    ++count;
    total += n;
    current.clear();
    currentLength = 0;
    return true;
  };

  for (const QChar c : text) {
    int value = 0;
    uint8_t b = 0;
    switch (Classify(c, &value)) {
      case CharClass::HexDigit:
        if (builder.Digit(value, &b)) add(b);
        break;
      case CharClass::Separator:
        if (builder.Flush(&b)) add(b);
        break;
      case CharClass::CommandSeparator:
        if (builder.Flush(&b)) add(b);
        if (currentLength == 0) break;   // ";;", a leading ";": no empty commands
        if (!place()) return tooLong();
        break;
      case CharClass::Illegal:
        return Failure(HexError::IllegalCharacters, IllegalCharactersText());
    }
  }
  uint8_t b = 0;
  if (builder.Flush(&b)) add(b);
  // The final command; an empty one still reserves its length byte.
  if (next + 1 + currentLength > limit) return tooLong();
  if (currentLength > 0) {
    place();
  } else {
    area[static_cast<size_t>(next)] = 0;
  }
  cmdCount = static_cast<uint8_t>(count);
  std::copy(area.begin(), area.end(), cmdArea.begin());
  HexOutcome ok;
  ok.total = total;
  return ok;
}

QString FormatHexBytes(const uint8_t* bytes, int count) {
  QString out;
  out.reserve(count * 3);
  for (int i = 0; i < count; ++i) out += QStringLiteral("%1 ").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
  return out;
}

QString FormatCommandArea(uint8_t cmdCount, std::span<const uint8_t> cmdArea) {
  QString out;
  size_t p = 0;
  for (int k = 0; k < cmdCount; ++k) {
    if (p >= cmdArea.size()) break;
    const size_t n = cmdArea[p];
    if (p + 1 + n > cmdArea.size()) break;
    if (k > 0) out += u';';
    out += FormatHexBytes(cmdArea.data() + p + 1, static_cast<int>(n));
    p += 1 + n;
  }
  return out;
}

bool CommandAreaFits(uint8_t cmdCount, std::span<const uint8_t> cmdArea, int cmdAreaLimit,
                     int* total) {
  const size_t limit = std::min(static_cast<size_t>(std::max(cmdAreaLimit, 0)), cmdArea.size());
  size_t p = 0;
  int sum = 0;
  for (int k = 0; k < cmdCount; ++k) {
    if (p + 1 > limit) return false;
    const size_t n = cmdArea[p];
    if (p + 1 + n > limit) return false;
    sum += static_cast<int>(n);
    p += 1 + n;
  }
  if (total) *total = sum;
  return true;
}

}  // namespace dalvo
