/*
 * Turns console text into calls on a VirtualDevice. ParseNumber does the range checks that the
 * console and the command line share. ApplyConsoleCommand splits a line into words, matches the
 * first word case-insensitively, and then either calls the device or returns a usage or
 * unknown-command text. When a check fails, the device is not called and no reply is set; only a
 * fully accepted command fills *reply, most often with "ok". ReadConsoleLine pulls raw lines from
 * a stream with a length cap.
 */
#include "virtualdevice/console.h"

#include <QStringList>

namespace dalvo::vdev {

// Surrounding spaces are trimmed, then the prefix 0x in either case selects base 16 for the rest;
// all other text is read as decimal, so "0x1F" gives 31 and "010" gives 10. On a parse failure or
// an out-of-range number, false is returned and *value is left untouched.
bool ParseNumber(const QString& text, long long min, long long max, long long* value) {
  bool ok = false;
  const QString t = text.trimmed();
  // A bare "0x" leaves an empty string, which does not parse, so it is refused.
  long long v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toLongLong(&ok, 16)
                                                                         : t.toLongLong(&ok, 10);
  if (!ok || v < min || v > max) return false;
  *value = v;
  return true;
}

QString ConsoleHelp() {
  return QStringLiteral(
      "Console commands (one per line on standard input):\n"
      "  unplug [MS]        leave the bus; come back after MS ms (no MS: stay away until replug)\n"
      "  replug             come back on the bus\n"
      "  drop N             do not send the next N answers\n"
      "  corrupt [N]        damage the checksum of the next N answers (default 1)\n"
      "  wrongcode [N]      answer the next N commands with another command's code\n"
      "  late MS            send the next answer MS ms late\n"
      "  short N            send the next answer as a short report of N bytes (0..64)\n"
      "  refuse STATUS [N]  refuse the next N answered commands (default 1) with this status byte (1..255)\n"
      "  failverify         the next firmware image received fails its check (status 13)\n"
      "  rewind             the loader loses the last data packet it accepted and asks for it again\n"
      "  clear              clear every pending fault\n"
      "  signal on|off      DMX512 input signal present or absent\n"
      "  input CH VALUE     set received DMX channel CH (1..512) to VALUE (0..255)\n"
      "  mode app|loader    run the application or the upgrade loader\n"
      "  factory            restore the factory settings and empty the command lines\n"
      "  model NAME         product string (seen by the tool at the next plug-in)\n"
      "  version WORD       HID version word, e.g. 0x0105 (seen at the next plug-in)\n"
      "  serial TEXT        serial number (seen at the next plug-in)\n"
      "  status             print the device's state in one line\n"
      "  image              print the last firmware image received in full: size, CRC-16, name\n"
      "  help               print this list\n");
}

// The line is used with runs of white space collapsed, so "  drop   3 " equals "drop 3". Only the
// command word ignores case; the fixed arguments (on/off, app/loader) must be lower case.
QString ApplyConsoleCommand(VirtualDevice& device, const QString& line, QString* reply) {
  // Nothing after a NUL byte would be seen: such a line is refused whole.
  if (line.contains(QChar(0))) return QStringLiteral("a line with a NUL byte is not a command");
  const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // A blank or all-space line is no error and leaves *reply unset.
  if (w.isEmpty()) return {};
  const QString cmd = w[0].toLower();
  long long a = 0, b = 0;
  // The word count includes the command, so count(1) means "no arguments".
  auto count = [&](int n) { return w.size() == n; };
  auto usage = [&](const char* form) { return QStringLiteral("usage: %1").arg(QLatin1String(form)); };
  // This is the reply of every command that prints nothing else; it is handed out only after all
  // checks pass.
  QString out = QStringLiteral("ok");

  if (cmd == QLatin1String("unplug")) {
    // A bare "unplug" and "unplug 0" both reach Unplug(0).
    if (count(1)) {
      device.Unplug(0);
    } else if (count(2) && ParseNumber(w[1], 0, 3600000, &a)) {
      device.Unplug(static_cast<int>(a));
    } else {
      return usage("unplug [MS]");
    }
  } else if (cmd == QLatin1String("replug") && count(1)) {
    device.Replug();
  } else if (cmd == QLatin1String("drop")) {
    if (!count(2) || !ParseNumber(w[1], 0, 1000000, &a)) return usage("drop N");
    device.DropNext(static_cast<int>(a));
  } else if (cmd == QLatin1String("corrupt") || cmd == QLatin1String("wrongcode")) {
    // The default count is set before the optional argument is read, so "corrupt" covers one
    // answer, "corrupt 0" passes 0, and a third word is a usage error.
    a = 1;
    if (w.size() > 2 || (count(2) && !ParseNumber(w[1], 0, 1000000, &a)))
      return usage(cmd == QLatin1String("corrupt") ? "corrupt [N]" : "wrongcode [N]");
    if (cmd == QLatin1String("corrupt"))
      device.CorruptNext(static_cast<int>(a));
    else
      device.WrongCodeNext(static_cast<int>(a));
  } else if (cmd == QLatin1String("late")) {
    if (!count(2) || !ParseNumber(w[1], 0, 600000, &a)) return usage("late MS");
    device.LateNext(static_cast<int>(a));
  } else if (cmd == QLatin1String("short")) {
    if (!count(2) || !ParseNumber(w[1], 0, 64, &a)) return usage("short N (0..64)");
    device.ShortNext(static_cast<int>(a));
  } else if (cmd == QLatin1String("refuse")) {
    // The count defaults to 1. "refuse 7 3" refuses three answered commands with status 7, while
    // "refuse 0" is a usage error because the status range starts at 1.
    b = 1;
    if (w.size() < 2 || w.size() > 3 || !ParseNumber(w[1], 1, 255, &a) ||
        (w.size() == 3 && !ParseNumber(w[2], 1, 1000000, &b)))
      return usage("refuse STATUS [N] (STATUS 1..255)");
    device.RefuseNext(static_cast<uint8_t>(a), static_cast<int>(b));
  } else if (cmd == QLatin1String("failverify") && count(1)) {
    device.FailVerifyNext();
  } else if (cmd == QLatin1String("rewind") && count(1)) {
    device.RewindNext();
  } else if (cmd == QLatin1String("image") && count(1)) {
    const std::vector<uint8_t> image = device.upgradeImage();
    // The CRC-16 covers the whole received image and is printed as four lower-case hex digits with
    // leading zeros; an empty image shows size=0.
    out = QStringLiteral("size=%1 crc=%2 name=%3")
              .arg(image.size())
              .arg(DeviceCrc16(image.data(), image.size()), 4, 16, QLatin1Char('0'))
              .arg(device.upgradeFileName());
  } else if (cmd == QLatin1String("clear") && count(1)) {
    device.ClearFaults();
  } else if (cmd == QLatin1String("signal")) {
    if (!count(2) || (w[1] != QLatin1String("on") && w[1] != QLatin1String("off")))
      return usage("signal on|off");
    device.SetInputSignal(w[1] == QLatin1String("on"));
  } else if (cmd == QLatin1String("input")) {
    // CH is 1-based and is passed on as given; VALUE must fit one byte.
    if (!count(3) || !ParseNumber(w[1], 1, kDmxChannels, &a) || !ParseNumber(w[2], 0, 255, &b))
      return usage("input CH VALUE (CH 1..512, VALUE 0..255)");
    device.SetInput(static_cast<int>(a), static_cast<uint8_t>(b));
  } else if (cmd == QLatin1String("mode")) {
    if (!count(2) || (w[1] != QLatin1String("app") && w[1] != QLatin1String("loader")))
      return usage("mode app|loader");
    device.SetMode(w[1] == QLatin1String("app") ? kModeApplication : kModeLoader);
  } else if (cmd == QLatin1String("factory") && count(1)) {
    device.FactoryReset();
  } else if (cmd == QLatin1String("model") || cmd == QLatin1String("serial")) {
    if (w.size() < 2) return usage(cmd == QLatin1String("model") ? "model NAME" : "serial TEXT");
    // The whole identity is read, one field is changed, and it is written back, so the other
    // fields stay as they were.
    Identity id = device.identity();
    // Everything after the command word is the value, spaces included: "model My  Box" sets "My
    // Box", because inner runs of spaces were already collapsed.
    const QString value = line.simplified().section(QLatin1Char(' '), 1);
    (cmd == QLatin1String("model") ? id.product : id.serial) = value;
    device.SetIdentity(id);
  } else if (cmd == QLatin1String("version")) {
    // "version 0x0105" and "version 261" set the same word.
    if (!count(2) || !ParseNumber(w[1], 0, 0xFFFF, &a)) return usage("version WORD (0..0xFFFF)");
    Identity id = device.identity();
    id.version = static_cast<uint16_t>(a);
    device.SetIdentity(id);
  } else if (cmd == QLatin1String("status") && count(1)) {
    const Identity id = device.identity();
    // The version is padded to four hex digits, so 0x0105 shows as version=0x0105; frames is the
    // number of entries received() holds.
    out = QStringLiteral("%1 mode=%2 model=%3 version=0x%4 serial=%5 frames=%6")
              .arg(device.plugged() ? QStringLiteral("plugged") : QStringLiteral("unplugged"))
              .arg(device.mode() == kModeLoader ? QStringLiteral("loader") : QStringLiteral("app"))
              .arg(id.product)
              .arg(id.version, 4, 16, QLatin1Char('0'))
              .arg(id.serial)
              .arg(device.received().size());
  } else if (cmd == QLatin1String("help") && count(1)) {
    // The final line break is trimmed because the caller's printing adds one.
    out = ConsoleHelp().trimmed();
  } else {
    // The whole simplified line is quoted, so a known word used in a wrong form is reported with
    // its arguments.
    return QStringLiteral("unknown command \"%1\" (try \"help\")").arg(line.simplified());
  }
  // *reply is written only on success and only when a pointer was given.
  if (reply) *reply = out;
  return {};
}

// Reads byte by byte up to '\n', so an overlong line never grows past kMaxConsoleLine, and its
// surplus is consumed so that the next call starts on the next line. A lone "\n" gives an empty
// line and true. A last line without '\n' still counts, and false comes only when the end of input
// arrives before any byte.
bool ReadConsoleLine(std::istream& in, std::string* line, bool* tooLong) {
  line->clear();
  *tooLong = false;
  int c = in.get();
  if (c == std::char_traits<char>::eof()) return false;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = in.get()) {
    if (line->size() < kMaxConsoleLine) line->push_back(static_cast<char>(c));
    else *tooLong = true;
  }
  // One trailing CR is removed, so CRLF input reads the same as LF input.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace dalvo::vdev
