// dalvo-virtual-device: one emulated converter served over the virtual link.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "virtualdevice/console.h"
#include "virtualdevice/state_file.h"
#include "virtualdevice/tcp_server.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo::vdev;

namespace {

// The text is converted to the local 8-bit encoding, given a line end and flushed at once, so a
// reply or trace line reaches a pipe reader without delay.
void PrintLine(FILE* f, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

// Status 2 covers every rejected option or argument and every failure at startup.
[[noreturn]] void Fail(const QString& text) {
  PrintLine(stderr, QStringLiteral("dalvo-virtual-device: %1").arg(text));
  std::exit(2);
}

// Options take decimal or 0x hex, like the console. An out-of-range value exits: --vid 70000 fails
// with "expected a number from 0 to 65535".
long long Number(const QCommandLineParser& p, const QString& name, long long min, long long max) {
  long long v = 0;
  if (!ParseNumber(p.value(name), min, max, &v))
    Fail(QStringLiteral("--%1: expected a number from %2 to %3, got \"%4\"").arg(name).arg(min).arg(max).arg(p.value(name)));
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("dalvo-virtual-device");

  QCommandLineParser p;
  p.setApplicationDescription(
      QStringLiteral("An emulated DMX512/serial converter of the family, served over the virtual link\n"
                     "(TCP) for dalvo-config --device tcp:HOST:PORT. The first line on standard output\n"
                     "is \"listening on HOST:PORT\".\n\n") +
      ConsoleHelp());
  p.addHelpOption();
  // Only --listen has a default value here; every other option is applied below only when it is
  // set, which otherwise leaves the values of the constructed Identity, Timing, device and server
  // in place.
  const QList<QCommandLineOption> options = {
      {"listen", "Address to listen on (default 127.0.0.1:0; port 0 picks a free port).", "HOST:PORT", "127.0.0.1:0"},
      {"model", "Product string: the model name (default LumKey-SerTonReg).", "NAME"},
      {"version", "HID version word, e.g. 0x0105 (V1.5).", "WORD"},
      {"serial", "Serial number string.", "TEXT"},
      {"manufacturer", "Manufacturer string.", "TEXT"},
      {"vid", "USB vendor id (default 0x28E9).", "ID"},
      {"pid", "USB product id (default 0x1681).", "ID"},
      {"mcu-id", "Microcontroller identity: 20 hexadecimal digits (the 10 bytes answered to Read MCU-ID).", "HEX"},
      {"state", "Keep the stored settings, command lines and scenes in FILE across runs.", "FILE"},
      {"trace", "Print every frame in and out (hex, with its command name) on standard error."},
      {"drop", "Do not send the first N answers.", "N"},
      {"corrupt", "Damage the checksum of the first N answers.", "N"},
      {"wrong-code", "Answer the first N commands with another command's code.", "N"},
      {"late", "Send the first answer MS milliseconds late.", "MS"},
      {"history", "Reports kept for the tests and the trace, the last N (default 100000).", "N"},
      {"idle-ms", "Drop a tool that stops in the middle of a report for MS ms (default 2000).", "MS"},
      {"short", "Send the first answer as a short report of N bytes.", "N"},
      {"refuse", "Refuse the first answered command with status STATUS.", "STATUS"},
      {"fail-verify", "The first firmware image received fails its check."},
      {"no-signal", "Start without a DMX512 input signal."},
      {"loader", "Start in the upgrade loader."},
      {"short-list-read", "Answer a command-line read with the first 36 record bytes only (as some firmware\n"
                          "of the 52-byte command area does)."},
      {"off-bus-ms", "How long a restart keeps the device off the bus (default 300).", "MS"},
      {"restart-delay-ms", "Delay from an accepted restart until the device leaves the bus (default 20).", "MS"},
      {"app-start-ms", "Delay from the good verification report to the restart into the application (default 2500).", "MS"},
      {"identity-ms", "Send the identity line MS milliseconds after a tool connects (default 0).", "MS"},
  };
  p.addOptions(options);
  // An unknown option or a missing option value ends the program through Fail.
  if (!p.parse(app.arguments())) Fail(p.errorText());
  if (p.isSet("help")) {
    // The program's name, not the path it was started by.
    QString help = p.helpText();
    // The first help line, up to its first line break, names the path the program was started by;
    // it is replaced with the fixed name.
    help.replace(0, help.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: dalvo-virtual-device [options]"));
    PrintLine(stdout, help);
    return 0;
  }
  if (!p.positionalArguments().isEmpty()) Fail(QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first()));

  Identity id;
  if (p.isSet("model")) id.product = p.value("model");
  if (p.isSet("version")) id.version = static_cast<uint16_t>(Number(p, "version", 0, 0xFFFF));
  if (p.isSet("serial")) id.serial = p.value("serial");
  if (p.isSet("manufacturer")) id.manufacturer = p.value("manufacturer");
  if (p.isSet("vid")) id.vendorId = static_cast<uint16_t>(Number(p, "vid", 0, 0xFFFF));
  if (p.isSet("pid")) id.productId = static_cast<uint16_t>(Number(p, "pid", 0, 0xFFFF));
  if (p.isSet("mcu-id")) {
    const QByteArray hex = p.value("mcu-id").toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The three checks require exactly 20 characters, 10 decoded bytes, and a re-encoding equal to
    // the lowered input. That last check rejects characters that fromHex would skip, while
    // upper-case digits still pass.
    if (hex.size() != 20 || bytes.size() != 10 || bytes.toHex() != hex.toLower())
      Fail(QStringLiteral("--mcu-id: expected 20 hexadecimal digits"));
    std::copy(bytes.begin(), bytes.end(), id.mcuId.begin());
  }
  Timing timing;
  // Every delay option is limited to 0..600000 ms.
  if (p.isSet("off-bus-ms")) timing.offBusMs = static_cast<int>(Number(p, "off-bus-ms", 0, 600000));
  if (p.isSet("restart-delay-ms")) timing.restartDelayMs = static_cast<int>(Number(p, "restart-delay-ms", 0, 600000));
  if (p.isSet("app-start-ms")) timing.appStartDelayMs = static_cast<int>(Number(p, "app-start-ms", 0, 600000));

  const QString listen = p.value("listen");
  // The split is at the last colon, so "[::1]:5000" gives host ::1 once the brackets are removed,
  // and port 5000. A missing or leading colon, a port outside 0..65535, or a host that is not a
  // literal address exits, with only localhost mapped to 127.0.0.1.
  const int colon = listen.lastIndexOf(QLatin1Char(':'));
  QString host = colon > 0 ? listen.left(colon) : QString();
  if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  if (host == QLatin1String("localhost")) host = QStringLiteral("127.0.0.1");
  long long port = 0;
  QHostAddress address;
  if (colon <= 0 || !address.setAddress(host) || !ParseNumber(listen.mid(colon + 1), 0, 65535, &port))
    Fail(QStringLiteral("--listen: expected HOST:PORT with an IP address, got \"%1\"").arg(listen));

  auto device = std::make_shared<VirtualDevice>(id, timing);
  // The faults are armed before listening, so they hit the first answers any tool gets. Unlike the
  // console, --refuse takes no count.
  if (p.isSet("drop")) device->DropNext(static_cast<int>(Number(p, "drop", 0, 1000000)));
  if (p.isSet("corrupt")) device->CorruptNext(static_cast<int>(Number(p, "corrupt", 0, 1000000)));
  if (p.isSet("wrong-code")) device->WrongCodeNext(static_cast<int>(Number(p, "wrong-code", 0, 1000000)));
  if (p.isSet("late")) device->LateNext(static_cast<int>(Number(p, "late", 0, 600000)));
  if (p.isSet("short")) device->ShortNext(static_cast<int>(Number(p, "short", 0, 64)));
  if (p.isSet("refuse")) device->RefuseNext(static_cast<uint8_t>(Number(p, "refuse", 1, 255)));
  if (p.isSet("fail-verify")) device->FailVerifyNext();
  if (p.isSet("no-signal")) device->SetInputSignal(false);
  if (p.isSet("loader")) device->SetMode(kModeLoader);
  if (p.isSet("short-list-read")) device->SetShortListRead(true);
  if (p.isSet("history")) device->SetHistoryLimit(static_cast<std::size_t>(Number(p, "history", 0, 100000000)));

  const QString statePath = p.value("state");
  if (!statePath.isEmpty()) {
    StoredState s;
    QString error;
    // A state file that cannot be loaded stops startup.
    if (!LoadStateFile(statePath, &s, &error)) Fail(error);
    device->SetState(s);
    // The whole state is saved to the same file each time the device reports a store, and a failed
    // save is only printed. The raw pointer keeps the device from holding a shared reference to
    // itself.
    device->SetStoreListener([device = device.get(), statePath] {
      QString err;
      if (!SaveStateFile(statePath, device->state(), &err)) PrintLine(stderr, QStringLiteral("error: %1").arg(err));
    });
  }

  TcpServer server(device);
  // The partial-report timeout starts at 1 ms, unlike the other delays.
  if (p.isSet("idle-ms")) server.SetPartialReportTimeout(static_cast<int>(Number(p, "idle-ms", 1, 600000)));
  if (p.isSet("identity-ms")) server.SetIdentityDelay(static_cast<int>(Number(p, "identity-ms", 0, 600000)));
  if (p.isSet("trace")) server.SetTraceSink([](const QString& line) { PrintLine(stderr, line); });
  QString error;
  if (!server.Listen(address, static_cast<quint16>(port), &error))
    Fail(QStringLiteral("cannot listen on %1: %2").arg(listen, error));
  // An IPv6 host is printed in brackets so the line splits at its last colon, as --listen does.
  // server.port() shows the real port when port 0 was asked for.
  const QString shownHost = address.protocol() == QAbstractSocket::IPv6Protocol
                                ? QStringLiteral("[%1]").arg(address.toString())
                                : address.toString();
  PrintLine(stdout, QStringLiteral("listening on %1:%2").arg(shownHost).arg(server.port()));

  // Console lines arrive on a reader thread and are applied on the main thread,
  // one at a time: the reader waits until its line was handled before it reads
  // the next, so input piped in faster than it is handled waits in the pipe
  // instead of piling up here. At the end of input the device goes on running.
  std::thread([device, &app] {
    std::string line;
    bool tooLong = false;
    while (ReadConsoleLine(std::cin, &line, &tooLong)) {
      // The whole line, a NUL byte in it too (which the console refuses).
      const QString text = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
      QMetaObject::invokeMethod(&app, [device, text, tooLong] {
        // An overlong line is only reported; not even its first 4096 characters are applied.
        if (tooLong) {
          PrintLine(stderr, QStringLiteral("error: line too long"));
          return;
        }
        QString reply;
        // Errors go to standard error and replies to standard output; a blank line prints neither.
        const QString err = ApplyConsoleCommand(*device, text, &reply);
        if (!err.isEmpty())
          PrintLine(stderr, QStringLiteral("error: %1").arg(err));
        else if (!reply.isEmpty())
          PrintLine(stdout, reply);
      }, Qt::BlockingQueuedConnection);
    }
  }).detach();

  // The TCP server and the console lines passed over from the reader thread both run in this event
  // loop, whose result is the exit status.
  return app.exec();
}
