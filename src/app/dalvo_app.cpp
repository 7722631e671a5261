#include "app/dalvo_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "app/dalvo_dlg.h"
#include "device/transports.h"

namespace dalvo {

int CDalvoApp::Run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("dalvo-config"));
  QApplication::setApplicationVersion(QStringLiteral("1.7.0"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Configuration tool for the DMX512 / RS485 / MIDI / Modbus protocol converters."));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption device(QStringList{QStringLiteral("device")},
                            QStringLiteral("Use the virtual device at tcp:HOST:PORT instead of USB."),
                            QStringLiteral("tcp:HOST:PORT"));
  parser.addOption(device);
  if (!parser.parse(QApplication::arguments())) {
    std::fprintf(stderr, "dalvo-config: %s\nTry 'dalvo-config --help'.\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    std::printf("dalvo-config %s\n", qPrintable(QApplication::applicationVersion()));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "dalvo-config: unexpected argument '%s'\nTry 'dalvo-config --help'.\n",
                 qPrintable(parser.positionalArguments().first()));
    return 2;
  }
  QString error;
  DlgOptions options;
  const QString deviceOption = parser.value(device);
    options.transport = MakeTransportFromOption(deviceOption, &error);
  if (!options.transport) {
    std::fprintf(stderr, "dalvo-config: --device %s: %s\n", qPrintable(deviceOption), qPrintable(error));
    return 2;
  }
  CDalvoDlg dlg(std::move(options));
  dlg.Startup();
  dlg.show();
  return app.exec();
}

}  // namespace dalvo
