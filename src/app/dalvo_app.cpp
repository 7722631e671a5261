#include "app/dalvo_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shellapi.h>
#endif

#include "app/cli/cli.h"
#include "app/dalvo_dlg.h"
#include "app/font_warmup.h"
#include "app/language.h"
#include "app/startup_probe.h"
#include "common/app_paths.h"
#include "device/frame_trace.h"
#include "device/transports.h"

namespace dalvo {

namespace {

// Qt's own options, which the application object takes out of the command line
// itself ("-platform offscreen", "--style=fusion", ...). Those with a value take
// the next argument unless it is given with "=".
constexpr const char* kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                              "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                              "style", "stylesheet", "display", "geometry", "title", "icon",
                                              "name", "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The command line as given. On Windows argv holds the arguments converted to
// the ANSI code page, where a file name with a character outside it has lost
// that character: the arguments are taken from the wide command line there.
QStringList CommandLine(int argc, char** argv) {
  QStringList out;
#if defined(Q_OS_WIN)
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) out << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    if (out.size() == argc) return out;
    out.clear();
  }
#endif
  for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}

// The arguments without Qt's own options, for our parser.
QStringList ProgramArguments(int argc, char** argv) {
  const QStringList given = CommandLine(argc, argv);
  QStringList out;
  for (int i = 0; i < argc; ++i) {
    const QString& arg = given[i];
    if (i == 0 || !arg.startsWith(u'-') || arg == QLatin1String("--")) {
      out << arg;
      continue;
    }
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const bool inlineValue = name.contains(u'=');
    name = name.section(u'=', 0, 0);
    bool qt = false;
    for (const char* o : kQtOptionsWithValue) {
      if (name == QLatin1String(o)) {
        qt = true;
        if (!inlineValue && i + 1 < argc) ++i;   // its value
      }
    }
    for (const char* f : kQtFlags) qt = qt || name == QLatin1String(f);
    if (!qt) out << arg;
  }
  return out;
}

// Why the window cannot be opened for want of a display, or an empty text.
// Qt ends the program with its platform plugin's error when it finds no
// display; this looks first, the way Qt chooses its platform: -platform, else
// QT_QPA_PLATFORM (a list separated by ";"), else Wayland or X11. Platforms
// that need no display server (offscreen, vnc, eglfs ...) are left to Qt.
QString NoDisplayReason(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
  bool displayArgument = false;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    for (const QLatin1String name : {QLatin1String("platform"), QLatin1String("display")}) {
      QString value;
      if (arg == QLatin1String("-") + name || arg == QLatin1String("--") + name) {
        if (i + 1 < argc) value = QString::fromLocal8Bit(argv[i + 1]);
      } else if (arg.startsWith(QLatin1String("-") + name + QLatin1Char('=')) ||
                 arg.startsWith(QLatin1String("--") + name + QLatin1Char('='))) {
        value = arg.section(QLatin1Char('='), 1);
      } else {
        continue;
      }
      if (name == QLatin1String("platform")) platforms = value;
      else displayArgument = !value.isEmpty();
    }
  }
  const bool x11 = displayArgument || !qEnvironmentVariable("DISPLAY").isEmpty();
  const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
  if (platforms.trimmed().isEmpty()) platforms = QStringLiteral("wayland;xcb");
  for (QString platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    platform = platform.section(QLatin1Char(':'), 0, 0).trimmed();   // "xcb:option" -> "xcb"
    if (platform == QLatin1String("xcb")) {
      if (x11) return QString();
    } else if (platform.startsWith(QLatin1String("wayland"))) {
      if (wayland) return QString();
    } else {
      return QString();
    }
  }
  return QStringLiteral("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set)");
#else
  (void)argc;
  (void)argv;
  return QString();
#endif
}

// The one line the program ends with when it has no display for its window
// (exit code 1).
int NoDisplayExit(const QString& why) {
  std::fprintf(stderr,
               "dalvo-config: %s; the commands need none (dalvo-config help lists them, e.g. dalvo-config list).\n",
               qPrintable(why));
  return 1;
}

// While the application object is made: a display that is named but cannot be
// reached makes Qt's platform plugin complain and then end the program
// (abort). Its complaint becomes the reason of the same one line as above.
QtMessageHandler previousHandler = nullptr;
QString platformProblem;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    const QString why = platformProblem.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : platformProblem;
    NoDisplayExit(QStringLiteral("no display to open the window on (%1)").arg(why.trimmed()));
    std::_Exit(1);
  }
  if (QLatin1String(context.category ? context.category : "").startsWith(QLatin1String("qt.qpa"))) {
    if (platformProblem.isEmpty()) platformProblem = message;
    return;
  }
  if (previousHandler) previousHandler(type, context, message);
  else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int CDalvoApp::Run(int argc, char** argv) {
  StartupMark("main");
  // The command line is read before the application object exists: that object
  // needs a display, and --help, --version and mistakes must work without one
  // (over SSH, in scripts).
  QCoreApplication::setApplicationName(QStringLiteral("dalvo-config"));
  QCoreApplication::setApplicationVersion(QStringLiteral(DALVO_VERSION));

  const QStringList arguments = ProgramArguments(argc, argv);
  if (cli::IsCommandLine(arguments)) {
    // A command: no window, no display.
    QCoreApplication app(argc, argv);
    // The same Setting.ini as the window's (common/app_paths.h); its language,
    // else the system's.
    const AppPaths paths = ResolveAppPaths();
    const SettingsCopy copy = CopyOldSettings(paths, QDir::currentPath());
    InstallTranslation(&app, ResolveLanguage(ReadLanguageSetting(paths.settingsDir)));
    // On the error stream, so what the command prints stays as scripts expect it.
    if (const QString note = copy.Text(); !note.isEmpty())
      std::fprintf(stderr, "dalvo-config: %s\n", qPrintable(note));
    return cli::RunCommand(arguments);
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Configuration tool for the DMX512 / RS485 / MIDI / Modbus protocol converters.\n"
                     "Without a command it opens its window; with one it runs without (see Commands)."));
  parser.addHelpOption();
  // -V, as the commands take it; -v is --verbose there. "dalvo-config -v" was
  // documented as the version, so it still prints it.
  QCommandLineOption version(QStringList{QStringLiteral("V"), QStringLiteral("version")},
                             QStringLiteral("Displays version information."));
  parser.addOption(version);
  QCommandLineOption oldVersion(QStringList{QStringLiteral("v")}, QStringLiteral("Displays version information."));
  oldVersion.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(oldVersion);
  QCommandLineOption device(QStringList{QStringLiteral("device")},
                            QStringLiteral("Use the virtual device at tcp:HOST:PORT instead of USB."),
                            QStringLiteral("tcp:HOST:PORT"));
  parser.addOption(device);
  QCommandLineOption trace(QStringList{QStringLiteral("trace")},
                           QStringLiteral("Write every frame sent and received to FILE (also: environment "
                                          "variable DALVO_TRACE=FILE; the option wins)."),
                           QStringLiteral("FILE"));
  parser.addOption(trace);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "dalvo-config: %s\nTry 'dalvo-config --help'.\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    // Without an application object the parser cannot know the program's name.
    QString help = parser.helpText();
    // The program's name, as the manual page gives it, not the path it was started by.
    help.replace(QLatin1String("<executable_name>"), QStringLiteral("dalvo-config"));
    help += QLatin1Char('\n') + cli::CommandsHelp();
    std::fputs(qPrintable(help), stdout);
    return 0;
  }
  if (parser.isSet(version) || parser.isSet(oldVersion)) {
    std::printf("dalvo-config %s\n", qPrintable(QCoreApplication::applicationVersion()));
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
  if (parser.isSet(device) && deviceOption.isEmpty()) {
    std::fprintf(stderr, "dalvo-config: --device needs a value\nTry 'dalvo-config --help'.\n");
    return 2;
  }
  options.transport = MakeTransportFromOption(deviceOption, &error);
  if (!options.transport) {
    std::fprintf(stderr, "dalvo-config: --device %s: %s\n", qPrintable(deviceOption), qPrintable(error));
    return 2;
  }
  // The trace file is made before the window, so a name that cannot be used
  // ends the program here, display or not.
  const QString tracePath = TracePathFromOption(parser.value(trace));
  if (!tracePath.isEmpty()) {
    options.trace = FrameTrace::Open(tracePath, &error);
    if (!options.trace) {
      std::fprintf(stderr, "dalvo-config: %s: %s\n", parser.isSet(trace) ? "--trace" : "DALVO_TRACE",
                   qPrintable(error));
      return 2;
    }
  }

#if defined(Q_OS_WIN)
  // A console program, so that its commands print where they were typed.
  // Started for its window from Explorer or a shortcut, it was given a console
  // of its own by Windows: let that one go. Started from a console, it shares
  // that one with the shell and leaves it alone.
  DWORD consoleProcesses[2];
  if (GetConsoleProcessList(consoleProcesses, 2) == 1) FreeConsole();
#endif
  if (const QString why = NoDisplayReason(argc, argv); !why.isEmpty()) return NoDisplayExit(why);
  // Fontconfig gets ready on a thread of its own while Qt connects to the display.
  const FontWarmup fonts;
  previousHandler = qInstallMessageHandler(StartupMessageHandler);
  QApplication app(argc, argv);
  qInstallMessageHandler(previousHandler);
  StartupMark("application");
  // Where Setting.ini and the scenes are (common/app_paths.h); the language is
  // key Language of that Setting.ini, else the system's.
  options.paths = ResolveAppPaths();
  const SettingsCopy copy = CopyOldSettings(options.paths, QDir::currentPath());
  InstallTranslation(&app, ResolveLanguage(ReadLanguageSetting(options.paths.settingsDir)));
  options.startupNote = copy.Text();
  CDalvoDlg dlg(std::move(options));
  StartupMark("window");
  InstallStartupProbe(&dlg);
  // The window shows first; the device is searched for and read once it is painted.
  dlg.Startup(CDalvoDlg::DeviceSteps::AfterFirstPaint);
  StartupMark("started");
  dlg.show();
  StartupMark("shown");
  return app.exec();
}

}  // namespace dalvo
