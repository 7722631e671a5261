/*
 * Parses a dalvo-config command line, runs one command against a converter, and returns one of the
 * exit codes listed in the help. RunCommand finds the command name as the first argument that is
 * not an option, and builds a QCommandLineParser from that command's options plus the common ones.
 * It then checks the flags and the argument count, installs the interrupt handler and hands a
 * CommandLine to Run. Each row of the command table ties a name, its help texts and its argument
 * counts to a CommandLine member function, which Run calls through a pointer. Most handlers check
 * their files first, then open the device through the Session, and run their work either on the
 * session's worker or through DeviceJobs.
 */
#include "app/cli/cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <optional>
#include <vector>
#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

#include "app/cli/cli_output.h"
#include "app/cli/cli_session.h"
#include "app/cli/device_selection.h"
#include "app/cli/exit_codes.h"
#include "app/cli/file_argument.h"
#include "cmdlist/cmd_list_file.h"
#include "cmdlist/cmd_list_jobs.h"
#include "cmdlist/command_reading.h"
#include "cmdlist/line_send_job.h"
#include "commission/config_document.h"
#include "commission/device_backup.h"
#include "commission/device_jobs.h"
#include "commission/each_unit_restore.h"
#include "config/settings_common.h"
#include "config/settings_exchange.h"
#include "common/pacing.h"
#include "common/visible_text.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "device/device_texts.h"
#include "firmware/firmware_image.h"
#include "firmware/maintenance.h"
#include "firmware/upgrade_job.h"

namespace dalvo::cli {

namespace {

// How long a job may take to start: the worker takes it up at once unless the
// device is away (the upgrade's hand-over waits for the loader to come back).
constexpr int kJobStartMs = 5000;
// The start time allowed for the upgrade job. Upgrade passes it to RunWorkerJob in place of
// kJobStartMs, because the device must first restart into its loader before the job is taken up.
constexpr int kLoaderStartMs = 30000;
// A burn whose begin command the device does not take is given up after this long.
constexpr int kBurnBeginMs = 20000;
// After an upgrade the device restarts into the new firmware; the command
// waits this long for it to come back, so that the next command finds it.
constexpr int kRestartBackMs = 15000;

// How often restore --each looks at the bus for converters that arrived.
constexpr int kEachLookMs = 250;
// How long a command waits for a converter that is not there (yet): a device
// that restarts (after a reset, an upgrade) is off the bus for a moment.
constexpr int kDefaultWaitMs = 10000;
// Upper bound of --wait, checked by IsDecimalInRange in Open. Times 1000 it gives at most
// 3,600,000 ms, which fits in the int that Session::Open takes.
constexpr uint32_t kMostWaitSeconds = 3600;

// A read request (settings, identity) is made up to this many times while no
// valid answer comes: a busy machine or device may answer after the read's
// 100 ms, and a script should not fail for that. Refusals are not tried again.
constexpr int kRequests = 3;

// Repeats a request with no payload up to kRequests times and stops at the first valid reply.
// Before each repeat, but not before the first try, it pauses 20 ms through the link's pacing.
// attempts goes unchanged to every Request, so the link's own tries happen inside each of these
// outer ones. A valid reply with an error status also ends the loop, so a refusal comes back at
// once. When all three replies are invalid, the last invalid one is returned.
Reply RequestAgainWhileUnanswered(DeviceLink& link, uint8_t command, int attempts) {
  Reply reply;
  for (int i = 0; i < kRequests && !reply.valid(); ++i) {
    if (i > 0) link.pacing().Pause(20);
    reply = link.Request(command, {}, attempts);
  }
  return reply;
}

// Describes one option for two uses: registering it with QCommandLineParser (AddOptions) and
// printing it in help (OptionsHelp). names holds comma-separated aliases.
struct Option {
  const char* names;   // "device" or "h,help"
  const char* value;   // value name, "" for a flag
  // The help text of the option. Its continuation lines carry 22 spaces of their own so that they
  // line up under OptionsHelp's column: two spaces, a left part padded to 19, then one blank.
  const char* text;
};

// These shared constants are placed in the option lists of several commands below. RunCommand
// registers only the options of the chosen command, so giving an option to a command whose row
// lacks it makes parse() fail as a usage error.
const Option kDeviceOption{"device", "DEVICE",
                           "The converter: a path as 'list' prints it, serial:NUMBER, or tcp:HOST:PORT."};
// RunCommand also looks for this exact argument in the raw arguments before parsing. Output is
// therefore in JSON mode even for usage errors found later.
const Option kJsonOption{"json", "", "Results and errors as JSON on standard output."};
const Option kTraceOption{"trace", "FILE",
                          "Write every frame sent and received to FILE (also: DALVO_TRACE=FILE)."};
// Only Open reads this option. list and restore --each call Session::Prepare instead, which is
// given no wait time.
const Option kWaitOption{"wait", "SECONDS",
                         "Wait up to SECONDS (default 10) for a converter that is not\n"
                         "                      there yet (restarting); 0: do not wait. Not for 'list'."};
// Help and version are registered for every command in RunCommand, after the command's own options
// and the common ones. Both are answered before any other check.
const Option kHelpOption{"h,help", "", "Show this help and exit."};
const Option kVersionOption{"V,version", "", "Show the program's version and exit."};
// If --quiet and --verbose are given together, RunCommand reports a usage error. Otherwise it maps
// them to a Verbosity, and the CommandLine constructor passes Verbose on to the session.
const Option kQuietOption{"q,quiet", "", "No progress and no result texts: only data and errors."};
const Option kVerboseOption{"v,verbose", "", "Each step, and every frame as the trace writes it, on standard error."};
// The force flag is read by RefuseForeignModel, RefuseIncomplete and Burn, and it is handed to the
// EachUnitRestore that RestoreEach builds.
const Option kForceOption{"force", "",
                          "Restore a backup that comes from another model, or one with incomplete lines;\n"
                          "                      burn a list file that names incomplete lines."};
// Restore refuses --dry-run together with --each before it reads the backup file.
const Option kDryRunOption{"dry-run", "", "Check the file and show what a restore would change; write nothing."};
const Option kEachOption{"each", "",
                         "Wait for converters; restore and verify each one plugged in, until Ctrl+C."};
// Without --yes, FactoryReset fails with kExitUsage before any device is looked for.
const Option kYesOption{"yes", "", "Really restore the factory settings."};
const Option kIntervalOption{"interval", "MS", "Pause between two commands of HEX, 0 to 10000 ms (default 10)."};

// The pause between the commands of 'send' unless --interval gives one (the
// window's interval at start).
constexpr int kDefaultSendIntervalMs = 10;
// Upper bound for --interval, checked by IsDecimalInRange before the device is opened.
constexpr uint32_t kMostSendIntervalMs = 10000;
// 'send' and 'decode' take the hex text as one argument or as several (joined
// by blanks): "55 AA 01" or 55 AA 01.
constexpr int kMostHexArguments = 1024;
// New parses this value with ParseFirmwareVersion. Without the flag New uses the version word
// 0x0105, which VersionText shows as V1.5.
const Option kFirmwareOption{"firmware", "VERSION",
                             "The firmware version the configuration is for: 1.5 (the default) or a\n"
                             "                      version word such as 0x0104."};

// Declared ahead so that Handler, a pointer to a CommandLine member function returning an exit
// code, can be named in Command before the class is defined.
class CommandLine;
using Handler = int (CommandLine::*)();

// One row of the command table: what RunCommand checks (the argument counts), what the help
// prints, and which CommandLine member runs the command. The positional arguments must number from
// argumentCount to argumentCount + optionalArguments. For example, send and decode accept 1 to
// 1025, and help accepts 0 or 1.
struct Command {
  const char* name;
  const char* arguments;   // "GROUP FILE"
  int argumentCount;
  const char* summary;     // one line for dalvo-config --help
  const char* description; // for dalvo-config COMMAND --help
  // The command's own options. CommandHelp adds the common options to the printed list only when
  // this list is not empty, whereas RunCommand registers the common options for every command.
  std::vector<Option> options;
  Handler handler;
  int optionalArguments = 0;   // arguments that may follow the required ones
};

// The commands: each has its own help and its own function.
class CommandLine {
  // Gives the class tr() with the translation context CommandLine, which every handler's texts
  // use, even though the class is no QObject.
  Q_DECLARE_TR_FUNCTIONS(CommandLine)

 public:
  // Keeps references to the table row, the parser and the output, all of which live in RunCommand
  // for longer than this object, plus its own QStringList of the positional arguments. The Session
  // is built from the output and the USB transport factory.
  CommandLine(const Command& command, const QStringList& args, const QCommandLineParser& parser, const Output& out,
              const TransportFactory& usbTransport)
      : command_(command), args_(args), parser_(parser), out_(out), session_(out, usbTransport) {
    // The session prints verbose output on standard error as well, so its flag follows the global
    // verbosity, which RunCommand sets before constructing this object.
    session_.setVerbose(CurrentVerbosity() == Verbosity::Verbose);
  }
  int Run() {
    // Calls the handler of the command row through the member-function pointer.
    const int code = (this->*command_.handler)();
    // A command that printed its data may still have lost its frame trace.
    const QString side = session_.traceStopped();
    return code == kExitOk && !side.isEmpty() ? out_.Fail(kExitFile, side) : code;
  }

  // One handler per row of the table. Each returns an exit code and prints its data, notes and
  // failures through out_.
  int Help();
  int List();
  int Info();
  int Read();
  int Write();
  int Backup();
  int New();
  int Restore();
  int Verify();
  int Burn();
  int ReadList();
  int Upgrade();
  int Reset();
  int FactoryReset();
  int Send();
  int Decode();

 private:
  // The device of --device (waiting as --wait says); kExitOk or the failure's code.
  int Open();
  bool Flag(const char* name) const { return parser_.isSet(QString::fromLatin1(name)); }
  // The group named by the first argument, or a usage failure.
  bool Group(config::SettingsGroup* group, int* code);
  // Because this member shares its name with cli::Interrupted, the unqualified name inside the
  // class means this one. That is why the handlers write cli::Interrupted() when they only test
  // for an interrupt.
  int Interrupted() { return out_.Fail(kExitInterrupted, tr("Interrupted: the job was cancelled.")); }
  // The exit code of a request's answer that is not a success: an error status
  // from the device is a refusal, anything else a communication failure.
  static int AnswerFailure(const Reply& reply) {
    // A valid reply with a non-zero status is a refusal. An invalid reply, such as after a
    // time-out, is a communication failure.
    return reply.valid() && reply.status() != 0 ? kExitRefused : kExitCommunication;
  }
  // Maps the end of a worker job that did not succeed to an exit code and a message.
  int FailAfterJob(Session::JobEnd end, const QString& failedText);
  // The exit code of a backup or restore that failed.
  static int JobsFailure(const commission::DeviceJobs& jobs) {
    // Maps the kind of failure DeviceJobs recorded last to an exit code. DoesNotFit, a line the
    // device cannot hold, counts as a file error; any other kind counts as a communication
    // failure.
    switch (jobs.lastFailure()) {
      case commission::DeviceJobs::Failure::Refused: return kExitRefused;
      case commission::DeviceJobs::Failure::DoesNotFit: return kExitFile;
      default: return kExitCommunication;
    }
  }
  // The backup file named by the first argument ("-": standard input), loaded
  // and checked; false with *code set when it does not check.
  bool LoadBackupArgument(commission::DeviceBackup* backup, QString* shown, int* code);
  // restore refuses a backup of another model unless --force: the code, or 0.
  int RefuseForeignModel(const commission::DeviceBackup& backup);
  // ... and one that names incomplete command lines unless --force.
  int RefuseIncomplete(const commission::DeviceBackup& backup);
  // Reads the device and reports what a restore of the backup would change, without writing
  // anything.
  int RestoreDryRun(const commission::DeviceBackup& backup, const QString& shown);
  // Restores and verifies each unit that arrives until interrupted, then returns an exit code
  // derived from the run's summary.
  int RestoreEach(const commission::DeviceBackup& backup, const QString& shown);
  // The lines of a comparison, on standard output (not with --json, whose
  // object carries them).
  void PrintDifferences(const QStringList& differences) const;
  // Keeps going while not interrupted (for the jobs that run on this thread).
  static bool KeepGoing() { return !cli::Interrupted(); }

  // A row of the function-local static table in Commands(), so the reference stays valid for the
  // whole program.
  const Command& command_;
  // The positional arguments without the command name.
  QStringList args_;
  const QCommandLineParser& parser_;
  const Output& out_;
  // Owns the device link, the worker and the command-list jobs for this single command. It is
  // declared after out_, whose reference its constructor takes.
  Session session_;
};

// The command table, built once on first use as a function-local static. FindCommand searches it
// by name, and CommandsHelp lists the commands in this order.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"help", "[COMMAND]", 0, "Show the help of a command (as COMMAND --help), or this list.",
       "Shows the help of COMMAND, or without one the commands and the exit codes.", {}, &CommandLine::Help, 1},
      {"list", "", 0, "List the converters: model, version, serial number, path.",
       "Lists the converters found, one per line: model, firmware version, serial number and path\n"
       "(tab-separated; --json: an array of objects). The path is what --device takes.",
       {kDeviceOption, kJsonOption, kTraceOption}, &CommandLine::List},  // no wait: it lists what is there
      {"info", "", 0, "Show the device's identity, MCU id and running mode.",
       "Shows the device's model, firmware version, serial number, manufacturer, path and command\n"
       "area limit, and reads its microcontroller id and running mode.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::Info},
      {"read", "GROUP [FILE]", 1, "Read a settings group as an INI section.",
       "Reads the settings group GROUP (serial | switch | stream | modbus) from the device and\n"
       "prints it as an INI section (\"[SERIAL]\", then Key=Value lines), which 'write' takes back;\n"
       "with FILE it is saved there instead (FILE \"-\": printed). With --json the values are printed\n"
       "as an object.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::Read, 1},
      {"write", "GROUP FILE", 2, "Write a settings group from an INI file.",
       "Writes the settings group GROUP (serial | switch | stream | modbus) from FILE, an INI file\n"
       "holding the group's section (a whole backup file serves too; \"-\": standard input). A file\n"
       "that does not check is refused, with the key at fault named, and nothing is written.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::Write},
      {"backup", "FILE", 1, "Save all settings and command lines in a backup file.",
       "Reads every settings group and the 32 command lines of the device and saves them, with the\n"
       "device's identity, in the backup file FILE (\"-\": standard output; the result text then goes\n"
       "to standard error).",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::Backup},
      {"new", "MODEL FILE", 2, "Write a new configuration for MODEL into a backup file.",
       "Writes the configuration that the window's \"New configuration for...\" starts from: the\n"
       "start values of every settings group and an empty command list, for MODEL (a model of the\n"
       "family: Lum-Ser, Key-Ser, Key-SerTon, Lum-SerReg, LumKey-SerReg, Lum-SerTonReg,\n"
       "LumKey-SerTonReg, LumKey-Ser, Lum-SerTon, LumKey-SerTon) and the firmware version of\n"
       "--firmware, into the backup file FILE (\"-\": standard output). The window opens it, and\n"
       "restore, verify and --each take it. No converter is needed.",
       {kFirmwareOption, kJsonOption}, &CommandLine::New},
      {"restore", "FILE", 1, "Write a backup into the device, read back, compare.",
       "Checks the whole backup file FILE (\"-\": standard input) first (nothing is written from a\n"
       "file that does not check), refuses a backup of another model unless --force is given, writes\n"
       "every settings group and the command lines, reads everything back and reports each difference.\n"
       "--dry-run: reads the device and prints what a restore would change (exit code 0), writing\n"
       "nothing. --each: waits for converters and restores and verifies each one plugged in, one line\n"
       "per unit (time, serial number, model, result); units of another model (unless --force) and\n"
       "units already done in this run (by serial number) are skipped. Ctrl+C (or SIGTERM) ends it\n"
       "once the unit in work is restored and verified, with a summary; exit code 0 when no unit\n"
       "failed, else the code of the last failure (5: a unit could not be opened). A second Ctrl+C\n"
       "ends it at once and names the unit left half-written (exit code 130). With --device a path,\n"
       "tcp:HOST:PORT or serial:NUMBER, only units there are taken; one that comes back there with\n"
       "another serial number is a new unit.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption, kForceOption, kDryRunOption, kEachOption}, &CommandLine::Restore},
      {"verify", "FILE", 1, "Compare the device with a backup; write nothing.",
       "Reads every settings group and the command lines of the device and compares them, key by key,\n"
       "with what a restore of the backup FILE (\"-\": standard input) would leave in it. Each value\n"
       "that differs is printed on standard output, in the lines restore gives\n"
       "(\"SERIAL/BaudRate: file 115200, device 9600\"). Exit code 0 when they are equal, 10 when\n"
       "anything differs (a backup of another model differs in BACKUP/Model).",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::Verify},
      {"burn", "LIST.ini", 1, "Burn a command list file into the device.",
       "Burns the command list file LIST.ini (the window's list file; \"-\": standard input) into the\n"
       "device. A file with a line that is not a valid command is refused, and nothing is burnt; so is\n"
       "a file that names lines read back incomplete (read-list marks them), unless --force is given.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption, kForceOption}, &CommandLine::Burn},
      {"read-list", "LIST.ini", 1, "Read the command lines into a command list file.",
       "Reads the 32 command lines from the device and saves them as the command list file LIST.ini\n"
       "(\"-\": standard output; the result text then goes to standard error).",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::ReadList},
      {"upgrade", "IMAGE.kro", 1, "Upgrade the firmware from an image file.",
       "Upgrades the device's firmware from IMAGE.kro (named after the model it is for). The device\n"
       "restarts into its upgrade loader, takes the image and restarts into the new firmware; the\n"
       "command waits for it to come back. Progress goes to standard error.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption}, &CommandLine::Upgrade},
      {"reset", "", 0, "Restart the device.", "Restarts the device.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption},
       &CommandLine::Reset},
      {"factory-reset", "", 0, "Restore the factory settings (needs --yes).",
       "Restores the device's factory settings: every setting and command line on the device is\n"
       "lost. Back it up first with 'dalvo-config backup FILE'. Refused without --yes.",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption, kYesOption}, &CommandLine::FactoryReset},
      {"send", "HEX", 1, "Send commands out of the converter's serial port now.",
       "Sends the commands of HEX (hex bytes, commands separated by \";\", as a command line holds\n"
       "them: \"90 3C 7F;80 3C 00\") out of the converter's RS485/RS232 port or as MIDI, one after the\n"
       "other with --interval between them, as the window's \"Send this line now\" does. Each command\n"
       "holds 1 to 59 bytes. HEX may also be given as several arguments (55 AA 01).",
       {kDeviceOption, kJsonOption, kTraceOption, kWaitOption, kIntervalOption}, &CommandLine::Send,
       kMostHexArguments},
      {"decode", "HEX", 1, "Print how the commands of HEX read (MIDI, Modbus RTU, text).",
       "Prints the reading of each command of HEX on a line of its own, as the window shows it under\n"
       "the command edit (\"MIDI ch 1 note on C4 (60) velocity 127\", \"Modbus slave 1 write register 2\n"
       "(address 1) = 3, CRC correct\"); hints about the text (\"127\" is read as 12 07) go to standard\n"
       "error. Needs no converter.",
       {kJsonOption}, &CommandLine::Decode, kMostHexArguments},
  };
  return commands;
}

// Linear search by exact, case-sensitive name. An empty or unknown name gives nullptr, which
// RunCommand and Help report as an unknown command.
const Command* FindCommand(const QString& name) {
  for (const Command& c : Commands()) {
    if (name == QLatin1String(c.name)) return &c;
  }
  return nullptr;
}

// Splits "h,help" into {"h", "help"}, the list of aliases that QCommandLineOption takes.
QStringList OptionNames(const Option& o) {
  return QString::fromLatin1(o.names).split(QLatin1Char(','));
}

QString OptionsHelp(const std::vector<Option>& options) {
  QString out;
  for (const Option& o : options) {
    QStringList shown;
    // A one-letter alias is shown with one dash and any longer one with two, so "h,help" reads
    // "-h, --help".
    for (const QString& n : OptionNames(o)) shown << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString left = shown.join(QStringLiteral(", "));
    // A flag has an empty value name, which prints nothing here. For example, --wait with SECONDS
    // gives "--wait SECONDS", 14 characters.
    if (*o.value) left += QLatin1Char(' ') + QLatin1String(o.value);
    // A negative field width pads on the right, so "--wait SECONDS" gets 5 blanks and its text
    // starts 22 characters in. A left part longer than 19 is not cut, and only pushes its text
    // further.
    out += QStringLiteral("  %1 %2\n").arg(left, -19).arg(QLatin1String(o.text));
  }
  return out;
}

// Plain text printed after the command list; it is not built from the kExit constants the handlers
// return.
QString ExitCodesHelp() {
  return QStringLiteral(
      "Exit codes of the commands:\n"
      "  0    success\n"
      "  2    usage error (bad command, option or argument; factory-reset, no --yes)\n"
      "  3    no device found (or the one --device picks is not there)\n"
      "  4    several devices found and none picked (use --device)\n"
      "  5    the device is there but cannot be opened (no access)\n"
      "  6    communication failure (no answer, damaged answer, time-out)\n"
      "  7    the device refused the request (answer with an error status)\n"
      "  8    file error (cannot read or write a file, a file that does not check)\n"
      "  9    restore refused: the backup comes from another model (use --force)\n"
      "  10   verify failed: the device differs from the backup (restore: the read-back; verify)\n"
      "  11   incomplete: command lines came back only in part (the device sent\n"
      "       fewer bytes than its commands use), or restore of a backup marked so\n"
      "  130  interrupted (Ctrl+C): the running job was cancelled\n");
}

// Options every command takes besides its own.
const std::vector<Option>& CommonOptions() {
  // Registered for every command by RunCommand. Device, json, trace and wait are instead given per
  // command in the table.
  static const std::vector<Option> options = {kQuietOption, kVerboseOption};
  return options;
}

QString CommandHelp(const Command& c) {
  QString usage = QStringLiteral("Usage: dalvo-config %1 [options]").arg(QLatin1String(c.name));
  // A command without arguments, such as list, shows only the options part in its usage line.
  if (*c.arguments) usage += QLatin1Char(' ') + QLatin1String(c.arguments);
  std::vector<Option> options = c.options;
  // The common options are printed only for commands that have options of their own, so help's own
  // help lists none of them. --help is appended in every case.
  if (!c.options.empty()) options.insert(options.end(), CommonOptions().begin(), CommonOptions().end());
  options.push_back(kHelpOption);
  return usage + QStringLiteral("\n") + QLatin1String(c.description) + QStringLiteral("\n\nOptions:\n") +
         OptionsHelp(options) + QStringLiteral("\nExit codes: 0 on success; see 'dalvo-config --help'.\n");
}

// Registers each option with the parser: an option with a value name becomes one that takes a
// value, any other becomes a flag.
void AddOptions(QCommandLineParser& parser, const std::vector<Option>& options) {
  for (const Option& o : options) {
    if (*o.value)
      parser.addOption(QCommandLineOption(OptionNames(o), QLatin1String(o.text), QLatin1String(o.value)));
    else
      parser.addOption(QCommandLineOption(OptionNames(o), QLatin1String(o.text)));
  }
}

// Reports the failure through Output with kExitUsage, then points to the help on standard error
// with fprintf. The hint is printed under --json as well, after whatever Fail wrote.
int UsageError(const Output& out, const QString& text, const QString& tryHelp) {
  const int code = out.Fail(kExitUsage, text);
  std::fprintf(stderr, "Try '%s'.\n", qPrintable(tryHelp));
  return code;
}

// The progress of a backup, restore or verify, shown on standard error.
commission::Progress ProgressOn(ProgressView& view) {
  // The three callbacks capture view by reference, so the Progress must not outlive the view. Each
  // caller keeps both as locals of the same handler.
  return {[&view](int maximum) { view.Range(maximum); }, [&view](int position) { view.Position(position); },
          [&view](const QString& text) { view.Status(text); }};
}

// The high byte is the major number and the low byte the minor one: 0x0105 gives V1.5, and 0x010A
// gives V1.10.
QString VersionText(uint16_t word) { return QStringLiteral("V%1.%2").arg(word >> 8).arg(word & 0xFFu); }

// One found interface as a JSON object for list --json, carrying the version both as V text and as
// VersionWordText. Unlike the text lines, model and serial number are not passed through
// VisibleDeviceText here.
QJsonObject InterfaceJson(const HidInterfaceInfo& info) {
  return QJsonObject{{QStringLiteral("model"), info.product},
                     {QStringLiteral("version"), VersionText(info.version)},
                     {QStringLiteral("versionWord"), commission::VersionWordText(info.version)},
                     {QStringLiteral("serial"), info.serialNumber},
                     {QStringLiteral("manufacturer"), info.manufacturer},
                     {QStringLiteral("path"), info.path},
                     {QStringLiteral("accessible"), info.accessible}};
}

// A value of a group as JSON: a number when it is one, else the text.
QJsonValue ValueJson(const QString& text) {
  bool ok = false;
  const qlonglong n = text.toLongLong(&ok, 10);
  // Only a text that round-trips through toLongLong and QString::number becomes a number. "115200"
  // becomes 115200 and "-3" becomes -3, but "0012" and "+5" stay texts, so JSON never loses a
  // leading zero or sign.
  return ok && QString::number(n) == text ? QJsonValue(n) : QJsonValue(text);
}

}  // namespace

// --- the commands ------------------------------------------------------------------

int CommandLine::Help() {
  // With no argument, help prints the whole command list and the exit codes. RunCommand has
  // already limited help to one argument through optionalArguments.
  if (args_.isEmpty()) {
    std::fputs(qPrintable(CommandsHelp()), stdout);
    return kExitOk;
  }
  const Command* c = FindCommand(args_.value(0));
  if (!c) return UsageError(out_, QStringLiteral("unknown command '%1'").arg(args_.value(0)),
                            QStringLiteral("dalvo-config --help"));
  std::fputs(qPrintable(CommandHelp(*c)), stdout);
  return kExitOk;
}

int CommandLine::Open() {
  // Without --wait, a converter that is not there is waited for 10 s.
  int waitMs = kDefaultWaitMs;
  if (Flag("wait")) {
    const QString text = parser_.value(QStringLiteral("wait"));
    // The text must be a decimal from 0 to 3600 before toInt is trusted with it. A value of 0
    // gives waitMs 0, meaning no waiting.
    if (!config::IsDecimalInRange(text, kMostWaitSeconds))
      return UsageError(out_, tr("--wait: \"%1\" is not a number of seconds (0 to %2)").arg(text).arg(kMostWaitSeconds),
                        QStringLiteral("dalvo-config %1 --help").arg(QLatin1String(command_.name)));
    // For example, --wait 30 gives 30000 ms.
    waitMs = text.toInt() * 1000;
  }
  // An explicitly empty --device never reaches this point, because RunCommand refuses it.
  return session_.Open(parser_.value(QStringLiteral("device")), parser_.value(QStringLiteral("trace")), waitMs);
}

int CommandLine::List() {
  // List calls Prepare rather than Open, so it shows only what the transport enumerates now and
  // does not wait for a converter.
  if (const int code = session_.Prepare(parser_.value(QStringLiteral("device")), parser_.value(QStringLiteral("trace")))) return code;
  const std::vector<HidInterfaceInfo> found = FamilyInterfaces(session_.link().transport().Enumerate());
  if (found.empty()) {
    // When the session knows why the bus could not be reached, that reason replaces the generic
    // no-device text.
    const QString why = session_.unreachable();
    return out_.Fail(kExitNoDevice, why.isEmpty() ? NoDeviceText() : why);
  }
  // With --json, all interfaces go out as one array. Otherwise each gets one tab-separated line in
  // which model and serial number pass through VisibleDeviceText while the path is printed as it
  // is, so --device can take it back.
  if (out_.json()) {
    QJsonArray array;
    for (const HidInterfaceInfo& info : found) array.append(InterfaceJson(info));
    out_.Json(array);
    return kExitOk;
  }
  for (const HidInterfaceInfo& info : found) {
    out_.Data(QStringList{VisibleDeviceText(info.product), VersionText(info.version),
                          VisibleDeviceText(info.serialNumber), info.path}
                  .join(QLatin1Char('\t')));
  }
  return kExitOk;
}

int CommandLine::Info() {
  if (const int code = Open()) return code;
  DeviceLink& link = session_.link();
  // A 50 ms pause through the session's pacing comes before each of the two identity reads.
  session_.pacing().Pause(50);
  const Reply id = RequestAgainWhileUnanswered(link, CMD_READ_ID, kIdentityAttempts);
  const QString idText = McuIdText(id).trimmed();
  // The MCU id answer must be exactly 10 bytes long. Any other length, or a read error, fails as a
  // communication failure with the id text as its reason.
  if (IdentityReadError(id) != 0 || id.length() != 10) return out_.Fail(kExitCommunication, idText);
  session_.pacing().Pause(50);
  const Reply mode = RequestAgainWhileUnanswered(link, CMD_READ_MODE, kIdentityAttempts);
  // A failed mode read gives McuModeText's text when it has one, and an empty reason otherwise.
  if (IdentityReadError(mode) != 0) return out_.Fail(kExitCommunication, McuModeText(mode).value_or(QString()));
  // A status that McuModeText does not know is shown as "Unknown running mode" with its number,
  // and modeWord classes it as unknown.
  const QString modeText = McuModeText(mode).value_or(tr("Unknown running mode %1.").arg(mode.status()));
  // Loader mode gives "loader", application mode gives "app", and any other status gives
  // "unknown".
  const char* modeWord = mode.status() == MCU_MODE_IAP ? "loader" : mode.status() == MCU_MODE_APP ? "app" : "unknown";

  // The JSON object and the text lines carry the same facts. In the text form, names that come
  // from the device pass through VisibleDeviceText; in JSON they are given as they are.
  if (out_.json()) {
    out_.Json(QJsonObject{{QStringLiteral("ok"), true},
                          {QStringLiteral("model"), link.modelName()},
                          {QStringLiteral("version"), VersionText(link.firmwareVersionRaw())},
                          {QStringLiteral("versionWord"), commission::VersionWordText(link.firmwareVersionRaw())},
                          {QStringLiteral("serial"), link.serialNumber()},
                          {QStringLiteral("manufacturer"), link.manufacturer()},
                          {QStringLiteral("path"), link.devicePath()},
                          {QStringLiteral("cmdAreaLimit"), link.cmdAreaLimit()},
                          {QStringLiteral("mcuId"), idText},
                          {QStringLiteral("mode"), QLatin1String(modeWord)},
                          {QStringLiteral("modeText"), modeText}});
    return kExitOk;
  }
  out_.Data(tr("Model: %1").arg(VisibleDeviceText(link.modelName())));
  out_.Data(tr("Version: %1").arg(VersionText(link.firmwareVersionRaw())));
  out_.Data(tr("Serial: %1").arg(VisibleDeviceText(link.serialNumber())));
  out_.Data(tr("Manufacturer: %1").arg(VisibleDeviceText(link.manufacturer())));
  out_.Data(tr("Path: %1").arg(link.devicePath()));
  out_.Data(tr("Command area limit: %1").arg(link.cmdAreaLimit()));
  out_.Data(idText);
  out_.Data(modeText);
  return kExitOk;
}

bool CommandLine::Group(config::SettingsGroup* group, int* code) {
  // Callers return *code as soon as this is false, so nothing further runs after a bad group name.
  if (commission::GroupFromCommandName(args_.value(0), group)) return true;
  *code = UsageError(out_, tr("unknown settings group '%1' (serial, switch, stream or modbus)").arg(args_.value(0)),
                     QStringLiteral("dalvo-config %1 --help").arg(QLatin1String(command_.name)));
  return false;
}

int CommandLine::Read() {
  config::SettingsGroup group{};
  int code = kExitOk;
  // The group name is checked before any device is looked for, so a typo fails even with no
  // converter attached.
  if (!Group(&group, &code)) return code;
  if (const int c = Open()) return c;
  config::SettingsRecords records{};
  // The read gets kRequests (3) as its try count, the same number the identity reads use.
  const int error = config::ReadGroupRetrying(session_.link(), group, &records, kRequests);
  // Error 2 is reported as a refusal by the device, and any other non-zero error as a
  // communication failure.
  if (error != 0) return out_.Fail(error == 2 ? kExitRefused : kExitCommunication, config::ReadFailedText(group, error));
  const auto values = commission::GroupValues(group, records);
  // --json takes precedence over FILE: the values are printed as an object, and no file is
  // written.
  if (out_.json()) {
    QJsonObject object;
    for (const auto& [key, value] : values) object.insert(key, ValueJson(value));
    out_.Json(QJsonObject{{QStringLiteral("ok"), true},
                          {QStringLiteral("group"), commission::GroupCommandName(group)},
                          {QStringLiteral("section"), commission::GroupSection(group)},
                          {QStringLiteral("values"), object},
                          {QStringLiteral("message"), config::ReadSuccessText(group)}});
    return kExitOk;
  }
  // A FILE of "-" falls through to printing, the same as giving no FILE.
  if (args_.size() > 1 && args_.value(1) != QLatin1String("-")) {
    QString saveError;
    if (!commission::SaveGroupFile(args_.value(1), group, records, &saveError)) return out_.Fail(kExitFile, saveError);
    return out_.Result(config::ReadSuccessText(group), QJsonObject{{QStringLiteral("file"), args_.value(1)}});
  }
  // The section header comes first, then one Key=Value line per value, in the order GroupValues
  // gives them.
  QStringList lines{QStringLiteral("[%1]").arg(commission::GroupSection(group))};
  for (const auto& [key, value] : values) lines << key + QLatin1Char('=') + value;
  out_.Data(lines.join(QLatin1Char('\n')));
  return kExitOk;
}

int CommandLine::Write() {
  config::SettingsGroup group{};
  int code = kExitOk;
  if (!Group(&group, &code)) return code;
  // The file is checked before the device is looked for.
  config::SettingsRecords records{};
  QString error;
  // FileArgument stands for the FILE argument, where "-" means standard input. PrepareRead must
  // succeed before path() is used for loading.
  FileArgument file(args_.value(1));
  if (!file.PrepareRead(&error)) return out_.Fail(kExitFile, error);
  if (!commission::LoadGroupFile(file.path(), group, &records, &error)) return out_.Fail(kExitFile, file.Shown(error));
  // Only now is the device opened, so a file that does not check fails with kExitFile even when no
  // converter is present.
  if (const int c = Open()) return c;
  const Reply reply = config::WriteGroupRetrying(session_.link(), group, records, kRequests);
  // WriteAccepted decides success, and AnswerFailure then tells a refusal from a lost or damaged
  // answer.
  if (!config::WriteAccepted(reply)) return out_.Fail(AnswerFailure(reply), config::WriteFailedText(group, reply));
  return out_.Result(config::WriteSuccessText(group));
}

int CommandLine::Backup() {
  FileArgument file(args_.value(0));
  QString error;
  // The output file is prepared before the device is opened, so a path that cannot be written
  // fails without touching the device.
  if (!file.PrepareWrite(&error)) return out_.Fail(kExitFile, error);
  // When the backup goes to standard output, TakeStdout keeps the result text off it, so the file
  // content is not mixed with messages.
  if (file.standardStream()) out_.TakeStdout();
  if (const int c = Open()) return c;
  commission::DeviceJobs jobs(session_.link(), session_.lists());
  ProgressView view;
  const commission::Progress progress = ProgressOn(view);
  commission::DeviceBackup backup;
  // An empty CmdListRows is passed, and KeepGoing lets the job stop once an interrupt is seen.
  const bool read = jobs.ReadDevice(&backup, CmdListRows{}, &CommandLine::KeepGoing, progress, &error);
  view.Finish();
  // The interrupt is tested before the read's own result, so a cancelled backup reports
  // kExitInterrupted even when the read failed as well.
  if (cli::Interrupted()) return Interrupted();
  if (!read) return out_.Fail(JobsFailure(jobs), error);
  // SaveBackupFile writes to file.path(), and FinishWrite then completes the write, which can
  // still fail on its own.
  if (!commission::SaveBackupFile(file.path(), backup, &error)) return out_.Fail(kExitFile, file.Shown(error));
  if (!file.FinishWrite(&error)) return out_.Fail(kExitFile, error);
  // An incomplete read still leaves a saved file. The exit code is kExitIncomplete, while the JSON
  // still names the file, together with the incomplete line numbers.
  if (!backup.incompleteLines.isEmpty()) {
    QJsonArray lines;
    for (int n : backup.incompleteLines) lines.append(n);
    return out_.Fail(kExitIncomplete,
                     tr("The device was saved in %1, but not completely: %2 came back incomplete (the "
                        "device sent only part of their commands). The file holds their commands that came whole and "
                        "names these lines; restore refuses them without --force.")
                         .arg(file.shown(), CommandLinesText(backup.incompleteLines)),
                     QJsonObject{{QStringLiteral("file"), args_.value(0)}, {QStringLiteral("incompleteLines"), lines}});
  }
  return out_.Result(tr("The device was saved in %1.").arg(file.shown()),
                     QJsonObject{{QStringLiteral("file"), args_.value(0)}});
}

int CommandLine::New() {
  // An empty name means the argument is not a model of the family; the argument is shown through
  // VisibleText in the message.
  const QString model = commission::FamilyModelName(args_.value(0));
  const QString tryHelp = QStringLiteral("dalvo-config new --help");
  if (model.isEmpty())
    return UsageError(out_, tr("new: \"%1\" is not a model of the family").arg(VisibleText(args_.value(0))), tryHelp);
  // Used when --firmware is not given; VersionText shows it as V1.5.
  uint16_t version = 0x0105;
  if (Flag("firmware") && !commission::ParseFirmwareVersion(parser_.value(QStringLiteral("firmware")), &version))
    return UsageError(out_,
                      tr("--firmware: \"%1\" is not a firmware version (1.5, or a version word such as 0x0105)")
                          .arg(VisibleText(parser_.value(QStringLiteral("firmware")))),
                      tryHelp);
  // No device is opened: the file content comes from NewConfiguration alone, so this command works
  // without a converter.
  FileArgument file(args_.value(1));
  QString error;
  if (!file.PrepareWrite(&error)) return out_.Fail(kExitFile, error);
  if (file.standardStream()) out_.TakeStdout();
  if (!commission::SaveBackupFile(file.path(), commission::NewConfiguration(model, version), &error))
    return out_.Fail(kExitFile, file.Shown(error));
  if (!file.FinishWrite(&error)) return out_.Fail(kExitFile, error);
  return out_.Result(tr("A new configuration for %1 %2 was saved in %3.").arg(model, VersionText(version), file.shown()),
                     QJsonObject{{QStringLiteral("file"), args_.value(1)},
                                 {QStringLiteral("model"), model},
                                 {QStringLiteral("versionWord"), commission::VersionWordText(version)}});
}

bool CommandLine::LoadBackupArgument(commission::DeviceBackup* backup, QString* shown, int* code) {
  FileArgument file(args_.value(0));
  QString error;
  // Failing either PrepareRead or LoadBackupFile gives kExitFile, with *shown left as it was.
  if (!file.PrepareRead(&error) || !commission::LoadBackupFile(file.path(), backup, &error)) {
    *code = out_.Fail(kExitFile, file.Shown(error));
    return false;
  }
  *shown = file.shown();
  return true;
}

int CommandLine::RefuseForeignModel(const commission::DeviceBackup& backup) {
  DeviceLink& link = session_.link();
  // The model names are compared ignoring case, and --force skips the check. kExitOk (0) means go
  // on, which lets callers write "if (const int c = ...) return c".
  if (backup.identity.model.compare(link.modelName(), Qt::CaseInsensitive) == 0 || Flag("force")) return kExitOk;
  return out_.Fail(kExitForeignModel,
                   tr("The backup comes from a %1, the device is a %2: nothing was written (--force restores it "
                      "anyway).")
                       .arg(VisibleDeviceText(backup.identity.model), VisibleDeviceText(link.modelName())),
                   QJsonObject{{QStringLiteral("backupModel"), backup.identity.model},
                               {QStringLiteral("deviceModel"), link.modelName()}});
}

int CommandLine::RefuseIncomplete(const commission::DeviceBackup& backup) {
  // An empty list of incomplete lines, or --force, lets the restore go on with kExitOk.
  if (backup.incompleteLines.isEmpty() || Flag("force")) return kExitOk;
  return out_.Fail(kExitIncomplete,
                   tr("The backup names %1 as incomplete: the device it was made from sent only part "
                      "of their commands. Nothing was written (--force restores these lines as they are in the "
                      "file).")
                       .arg(CommandLinesText(backup.incompleteLines)));
}

void CommandLine::PrintDifferences(const QStringList& differences) const {
  if (out_.json()) return;
  // Each difference line is indented by two spaces.
  for (const QString& d : differences) out_.Data(QStringLiteral("  ") + d);
}

int CommandLine::Restore() {
  // The combination is refused before the backup file is even read.
  if (Flag("dry-run") && Flag("each"))
    return UsageError(out_, tr("restore: --dry-run and --each cannot be given together"),
                      QStringLiteral("dalvo-config restore --help"));
  // Nothing is written from a file that does not check completely.
  commission::DeviceBackup backup;
  QString error, shown;
  int code = kExitOk;
  // The whole backup is loaded and checked before any device is opened, so nothing is written from
  // a file that fails.
  if (!LoadBackupArgument(&backup, &shown, &code)) return code;
  // --each skips Open and both refusals here. RestoreEach applies RefuseIncomplete once itself,
  // and hands --force on for the per-unit model handling.
  if (Flag("each")) return RestoreEach(backup, shown);
  if (const int c = Open()) return c;
  // Order matters: the model check needs the open link, and both refusals come before the dry run,
  // so --dry-run of a foreign backup also fails with kExitForeignModel.
  if (const int c = RefuseForeignModel(backup)) return c;
  if (const int c = RefuseIncomplete(backup)) return c;
  if (Flag("dry-run")) return RestoreDryRun(backup, shown);
  DeviceLink& link = session_.link();
  commission::DeviceJobs jobs(link, session_.lists());
  ProgressView view;
  const commission::Progress progress = ProgressOn(view);
  commission::DeviceBackup readBack;
  QStringList differences;
  // WriteDevice writes the backup, reads it back into readBack and collects the values that
  // differ. A false return is classified by JobsFailure.
  const bool written =
      jobs.WriteDevice(backup, &CommandLine::KeepGoing, progress, &readBack, &differences, &error);
  view.Finish();
  if (cli::Interrupted()) return Interrupted();
  // A line that does not fit this device is found before anything is written.
  if (!written) return out_.Fail(JobsFailure(jobs), error);
  if (!differences.isEmpty()) {
    // In restore the differences go to standard error rather than standard output as in verify,
    // and they are also carried in the failure's JSON object.
    for (const QString& d : differences) WriteText(stderr, QStringLiteral("  %1\n").arg(d));
    // When there are differences, lines that could not be read back whole are named after them,
    // and the code is still kExitVerifyFailed.
    if (!readBack.incompleteLines.isEmpty())
      WriteText(stderr, QStringLiteral("  %1\n").arg(commission::UnverifiedLinesText(readBack.incompleteLines)));
    return out_.Fail(kExitVerifyFailed,
                     tr("Verify failed: %n value(s) read back differ from the backup.", nullptr,
                        static_cast<int>(differences.size())),
                     QJsonObject{{QStringLiteral("differences"), QJsonArray::fromStringList(differences)}});
  }
  // With no differences, lines that could not be read back whole make the result kExitIncomplete
  // instead of success.
  if (!readBack.incompleteLines.isEmpty())
    return out_.Fail(kExitIncomplete,
                     tr("The backup %1 was written into the device, but not all of it could be verified: %2")
                         .arg(shown, commission::UnverifiedLinesText(readBack.incompleteLines)));
  
  return out_.Result(tr("The backup %1 was written into the device and read back unchanged.").arg(shown));
}

// Uses the same VerifyDevice call as verify. Unlike verify, it returns success even when values
// differ, giving their number in the result and the list in the JSON differences array.
int CommandLine::RestoreDryRun(const commission::DeviceBackup& backup, const QString& shown) {
  commission::DeviceJobs jobs(session_.link(), session_.lists());
  ProgressView view;
  const commission::Progress progress = ProgressOn(view);
  QStringList differences;
  QString error;
  const bool read = jobs.VerifyDevice(backup, &CommandLine::KeepGoing, progress, &differences, &error);
  view.Finish();
  if (cli::Interrupted()) return Interrupted();
  if (!read) return out_.Fail(JobsFailure(jobs), error);
  PrintDifferences(differences);
  const QJsonObject extra{{QStringLiteral("dryRun"), true},
                          {QStringLiteral("differences"), QJsonArray::fromStringList(differences)}};
  if (differences.isEmpty())
    return out_.Result(tr("Dry run: the device already holds what the backup %1 holds; nothing was written.").arg(shown),
                       extra);
  return out_.Result(tr("Dry run: a restore of %1 would change %n value(s); nothing was written.", nullptr,
                        static_cast<int>(differences.size()))
                         .arg(shown),
                     extra);
}

int CommandLine::Verify() {
  commission::DeviceBackup backup;
  QString error, shown;
  int code = kExitOk;
  if (!LoadBackupArgument(&backup, &shown, &code)) return code;
  if (const int c = Open()) return c;
  DeviceLink& link = session_.link();
  commission::DeviceJobs jobs(link, session_.lists());
  ProgressView view;
  const commission::Progress progress = ProgressOn(view);
  QStringList differences;
  const bool read = jobs.VerifyDevice(backup, &CommandLine::KeepGoing, progress, &differences, &error);
  view.Finish();
  if (cli::Interrupted()) return Interrupted();
  if (!read) return out_.Fail(JobsFailure(jobs), error);
  // VerifyDevice compares values only. A model mismatch is added here as the first difference, in
  // the "BACKUP/Model: file X, device Y" form, so a mismatch alone makes verify fail with
  // kExitVerifyFailed.
  if (backup.identity.model.compare(link.modelName(), Qt::CaseInsensitive) != 0) {
    differences.prepend(QCoreApplication::translate("Backup", "%1: file %2, device %3")
                            .arg(QStringLiteral("BACKUP/Model"), VisibleDeviceText(backup.identity.model),
                                 VisibleDeviceText(link.modelName())));
  }
  PrintDifferences(differences);
  // Under --json the lines were not printed, but they go out in the failure's differences array.
  if (!differences.isEmpty()) {
    return out_.Fail(kExitVerifyFailed,
                     tr("Verify: %n value(s) of the device differ from the backup %1.", nullptr,
                        static_cast<int>(differences.size()))
                         .arg(shown),
                     QJsonObject{{QStringLiteral("differences"), QJsonArray::fromStringList(differences)}});
  }
  return out_.Result(tr("The device holds what the backup %1 holds.").arg(shown));
}

int CommandLine::RestoreEach(const commission::DeviceBackup& backup, const QString& shown) {
  // Incomplete lines are refused once for the whole run, before the bus is prepared or any unit is
  // looked at.
  if (const int c = RefuseIncomplete(backup)) return c;
  const QString deviceOption = parser_.value(QStringLiteral("device"));
  // Prepare, not Open: no unit needs to be present when the loop starts.
  if (const int code = session_.Prepare(deviceOption, parser_.value(QStringLiteral("trace")))) return code;
  // The virtual link has one address: every unit there is taken.
  const QString only = deviceOption.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive) ? QString() : deviceOption;
  commission::EachUnitRestore each(session_.link(), session_.lists(), backup, Flag("force"), only);
  // Removed paths go to EachUnitRestore while the loop runs. The listener is cleared after the
  // loop, before each goes out of scope.
  session_.setRemovalListener([&each](const QString& path) { each.Removed(path); });
  if (CurrentVerbosity() != Verbosity::Quiet)
    out_.Note(tr("Waiting for converters: each %1 plugged in is restored from %2 and verified. Ctrl+C ends.")
                  .arg(VisibleDeviceText(backup.identity.model), shown));

  // Holds the code of the last failed unit only; each later failure overwrites it.
  int failureCode = kExitOk;
  std::optional<commission::UnitOutcome> halfWritten;   // the unit a second Ctrl+C cut short
  auto onUnit = [&](const commission::UnitOutcome& o) {
    using Result = commission::UnitOutcome::Result;
    if (o.interrupted) halfWritten = o;
    if (o.result == Result::Failed) {
      // The code is chosen in this order: no access first, then values that differ after the
      // read-back, then a refusal, then a line that does not fit, and otherwise a communication
      // failure.
      if (o.inaccessible) failureCode = kExitNoAccess;
      else if (!o.differences.isEmpty()) failureCode = kExitVerifyFailed;
      else if (o.failure == commission::DeviceJobs::Failure::Refused) failureCode = kExitRefused;
      else if (o.failure == commission::DeviceJobs::Failure::DoesNotFit) failureCode = kExitFile;
      else failureCode = kExitCommunication;
    }
    // Under --json each unit is one JSON object of its own, and the summary object follows after
    // the loop.
    if (out_.json()) {
      const char* word = o.result == Result::Done ? "done" : o.result == Result::Failed ? "failed" : "skipped";
      out_.Json(QJsonObject{{QStringLiteral("time"), o.time.toString(Qt::ISODate)},
                            {QStringLiteral("serial"), o.serial},
                            {QStringLiteral("model"), o.model},
                            {QStringLiteral("path"), o.path},
                            {QStringLiteral("result"), QLatin1String(word)},
                            {QStringLiteral("message"), commission::EachUnitRestore::ResultText(o)},
                            {QStringLiteral("differences"), QJsonArray::fromStringList(o.differences)}});
      return;
    }
    out_.Data(commission::EachUnitRestore::UnitLine(o));
    PrintDifferences(o.differences);
  };
  // Ctrl+C (or SIGTERM) ends the loop once the unit in work is restored and
  // verified; a second one ends it at once, leaving that unit written in part.
  bool told = false;
  // Look uses this to decide whether the unit in work may go on. It stays true after the first
  // interrupt, so that unit is finished, and turns false at the second. The note is printed only
  // once, on the first interrupt.
  auto unitGoesOn = [&] {
    const int interrupts = cli::InterruptCount();
    if (interrupts == 1 && !told) {
      told = true;
      out_.Note(tr("Stopping after the unit in work has been restored and verified (Ctrl+C again ends at once and "
                   "leaves it half-written)."));
    }
    return interrupts < 2;
  };
  // The loop ends at the first check after cli::Interrupted turns true, while unitGoesOn lets a
  // unit already in work finish.
  while (!cli::Interrupted()) {
    // A fresh ProgressView for each look. It is finished after each unit's outcome and again after
    // the look.
    ProgressView view;
    const commission::Progress progress{[&](int maximum) { view.Range(maximum); },
                                        [&](int position) { view.Position(position); },
                                        [&](const QString& text) { view.Status(text); }};
    auto onStart = [&](const HidInterfaceInfo& unit) {
      out_.Step(tr("Restoring %1").arg(UnitText(unit)));
    };
    each.Look(
        unitGoesOn, progress, onStart,
        [&](const commission::UnitOutcome& o) {
          view.Finish();
          onUnit(o);
        },
        &CommandLine::KeepGoing);
    view.Finish();
    // The predicate never holds, so this is a plain wait of kEachLookMs (250 ms) on the session
    // between looks.
    session_.WaitUntil([] { return false; }, kEachLookMs);
  }
  session_.setRemovalListener({});
  const commission::EachSummary summary = each.summary();
  // A half-written unit takes precedence and gives kExitInterrupted; otherwise the code is 0 when
  // no unit failed, else the last failure's code. For example, a unit failing for no access and a
  // later one with differences end in kExitVerifyFailed.
  const int code = halfWritten ? kExitInterrupted : summary.failed == 0 ? kExitOk : failureCode;
  QJsonObject json{{QStringLiteral("ok"), code == kExitOk},
                   {QStringLiteral("done"), summary.done},
                   {QStringLiteral("failed"), summary.failed},
                   {QStringLiteral("skipped"), summary.skipped},
                   {QStringLiteral("exitCode"), code},
                   {QStringLiteral("message"), commission::EachUnitRestore::SummaryText(summary)}};
  // The half-written unit is named on the note channel, and in JSON by its serial number under
  // halfWritten.
  if (halfWritten) {
    const QString text = tr("Ended at once: the %1 with serial number %2 is half-written; restore it again.")
                             .arg(VisibleDeviceText(halfWritten->model), VisibleDeviceText(halfWritten->serial));
    out_.Note(text);
    json.insert(QStringLiteral("halfWritten"), halfWritten->serial);
  }
  if (out_.json()) out_.Json(json);
  else out_.Data(commission::EachUnitRestore::SummaryText(summary));
  return code;
}

int CommandLine::FailAfterJob(Session::JobEnd end, const QString& failedText) {
  // Interrupted jobs and a device that left the bus get their own texts. A time-out, or a job that
  // ended without success, falls through to the checks below.
  switch (end) {
    case Session::JobEnd::Interrupted:
      return Interrupted();
    case Session::JobEnd::DeviceGone:
      return out_.Fail(kExitCommunication, tr("The device left the bus."));
    case Session::JobEnd::TimedOut:
    case Session::JobEnd::Done:
      break;
  }
  // A link that is no longer open means the device has gone, so that text is used instead of
  // failedText.
  if (!session_.link().deviceOpen()) return out_.Fail(kExitCommunication, tr("The device left the bus."));
  return out_.Fail(kExitCommunication, failedText);
}

int CommandLine::Burn() {
  CmdListRows rows;
  QString error;
  FileArgument file(args_.value(0));
  if (!file.PrepareRead(&error)) return out_.Fail(kExitFile, error);
  QList<int> incomplete;
  // Besides the rows, ImportCmdListFile gives the numbers of the lines the file names as
  // incomplete.
  if (!ImportCmdListFile(file.path(), &rows, &error, &incomplete)) {
    // A reason about the file itself ("... is not a regular file") names it already.
    const QString reason = file.Shown(error);
    // A reason that already contains the file's shown name is printed as it is; any other is
    // prefixed with that name and a colon.
    return out_.Fail(kExitFile, reason.contains(file.shown()) ? reason
                                                              : QStringLiteral("%1: %2").arg(file.shown(), reason));
  }
  // Lines the file could not hold whole would be burnt empty or in part.
  if (!incomplete.isEmpty() && !Flag("force"))
    return out_.Fail(kExitIncomplete,
                     tr("%1 names %2 as incomplete: the device it was read from sent only part of "
                        "them, so the file does not hold them whole. Nothing was burnt (--force burns the file as "
                        "it is).")
                         .arg(file.shown(), CommandLinesText(incomplete)));
  // The file is fully checked, incomplete lines included, before the device is opened.
  if (const int c = Open()) return c;
  DeviceLink& link = session_.link();
  QStringList messages;
  // Fills the session's record table from the rows, for this device's command area limit and
  // firmware. It returns how many lines hold no valid command, and gives a message for each in
  // messages.
  const int leftOut = SyncListToRecords(rows, session_.table(), false, link.cmdAreaLimit(), link.firmwareVersion(),
                                        &messages);
  // A single such line refuses the whole burn; the messages are printed as notes before the
  // failure.
  if (leftOut > 0) {
    for (const QString& m : messages) out_.Note(m);
    return out_.Fail(kExitFile, tr("%1: %n line(s) hold no valid command; nothing was burnt.", nullptr, leftOut)
                                    .arg(file.shown()));
  }
  int lines = 0;
  // Counts the records that hold at least one command. A table with none is refused with the
  // window's own translated text.
  for (const CmdLineRecord& r : session_.table().Snapshot()) lines += r.cmdCount != 0 ? 1 : 0;
  if (lines == 0)
    return out_.Fail(kExitFile, QCoreApplication::translate("dalvo::CmdListUi", "The command list is empty, no commands!"));
  ProgressView view;
  // The window's text for a failed burn says "timeout" for a refusal too: the
  // command's own last line says what happened.
  view.Hide(CmdListJobs::BurnFailedText());
  view.Status(BurnCountText(lines, 0));
  session_.setProgress(&view);
  // burnStep is set to 1 before the job starts; while it stays 1 the job is still at its begin
  // command, which the test below watches.
  session_.lists().burnStep = 1;
  QElapsedTimer clock;
  clock.start();
  CmdListJobs& jobs = session_.lists();
  // The test returns true to let the job go on. Once burnStep leaves 1 it always does; while
  // burnStep is 1, the job ends after kMostBeginRefusals refusals or once 20,000 ms have passed on
  // the clock started just before.
  const auto end = session_.RunWorkerJob(kRunBurnList, kJobStartMs, [&] {
    if (jobs.burnStep.load() != 1) return true;
    // A begin command the device keeps refusing, or never answers, ends it.
    return jobs.beginRefusals.load() < CmdListJobs::kMostBeginRefusals && clock.elapsed() < kBurnBeginMs;
  });
  session_.setProgress(nullptr);
  view.Finish();
  const JobResult result = jobs.result();
  // Success needs both a Done end and a succeeded result; the JSON gives the number of lines
  // burnt.
  if (end == Session::JobEnd::Done && result.succeeded())
    return out_.Result(result.text, QJsonObject{{QStringLiteral("lines"), lines}});
  // A refusal is reported only when the job was neither interrupted nor left by the device, and
  // the link is still open. It also needs at least one refused line, or a begin command refused
  // kMostBeginRefusals times or more.
  if (end != Session::JobEnd::Interrupted && end != Session::JobEnd::DeviceGone && session_.link().deviceOpen() &&
      (jobs.lineRefusals.load() > 0 || jobs.beginRefusals.load() >= CmdListJobs::kMostBeginRefusals))
    return out_.Fail(kExitRefused, CmdListJobs::RefusedText(jobs.refusedStatus.load()));
  return FailAfterJob(end, CmdListJobs::BurnFailedText());
}

int CommandLine::ReadList() {
  FileArgument file(args_.value(0));
  QString error;
  if (!file.PrepareWrite(&error)) return out_.Fail(kExitFile, error);
  if (file.standardStream()) out_.TakeStdout();
  if (const int c = Open()) return c;
  ProgressView view;
  session_.setProgress(&view);
  // The read-list job runs on the worker and must start within kJobStartMs.
  const auto end = session_.RunWorkerJob(kRunReadList, kJobStartMs);
  session_.setProgress(nullptr);
  view.Finish();
  // Success needs a Done end, records that came back, and a succeeded job result; any gap goes
  // through FailAfterJob.
  const auto records = session_.readBack();
  if (end != Session::JobEnd::Done || !records || !session_.lists().result().succeeded())
    return FailAfterJob(end, CmdListJobs::ReadFailedText());
  CmdListRows rows;
  QStringList messages;
  const int limit = session_.link().cmdAreaLimit();
  // Turns the records into rows for this device's limit, using the session's read-back coverage.
  // IncompleteLines reads the same coverage next.
  FillListFromRecords(*records, rows, limit, &messages, &session_.readBackCoverage());
  for (const QString& m : messages) out_.Note(m);
  // The lines that came back incomplete are named in the file: their empty
  // keys must not read as empty lines to a later burn.
  const QList<int> incomplete = IncompleteLines(*records, session_.readBackCoverage(), limit);
  // The file is saved with the incomplete line numbers and then finished; a failure at either step
  // is a file error.
  if (!SaveCmdListFile(file.path(), rows, &error, incomplete) || !file.FinishWrite(&error))
    return out_.Fail(kExitFile, QStringLiteral("%1: %2").arg(file.shown(), file.Shown(error)));
  int lines = 0;
  // Counts the rows that hold a command. JSON gets this count both when lines came back incomplete
  // and on success.
  for (const CmdListRow& r : rows) lines += r.command.isEmpty() ? 0 : 1;
  if (!incomplete.isEmpty())
    return out_.Fail(kExitIncomplete,
                     tr("%1 was saved without %2, which came back incomplete; the file names "
                        "them, and burn refuses it without --force.")
                         .arg(VisibleText(args_.value(0)), CommandLinesText(incomplete)),
                     QJsonObject{{QStringLiteral("file"), args_.value(0)}, {QStringLiteral("lines"), lines}});
  return out_.Result(CmdListJobs::ReadCompletedText(),
                     QJsonObject{{QStringLiteral("file"), args_.value(0)}, {QStringLiteral("lines"), lines}});
}

int CommandLine::Upgrade() {
  // The name and size of the image are checked before it is read; each failure is a file error
  // with its own text.
  const FirmwareChoice choice = CheckFirmwareFile(args_.value(0));
  switch (choice.result) {
    case FirmwareChoice::Result::NameTooLong:
      return out_.Fail(kExitFile, NameTooLongText(choice.name, static_cast<int>(choice.nameBytes.size() - 1)));
    case FirmwareChoice::Result::TooLarge:
      return out_.Fail(kExitFile, ImageTooLargeText(choice.size));
    case FirmwareChoice::Result::CannotOpen:
      return out_.Fail(kExitFile, ReadFileErrText());
    case FirmwareChoice::Result::NotAFile:
      return out_.Fail(kExitFile, NotAFileText(choice.path));
    case FirmwareChoice::Result::Ok:
      break;
  }
  // The image is then read; its own checks report a file that cannot be opened, is too large,
  // reads short, or is no regular file.
  FirmwareLoad load = LoadFirmwareImage(choice.path);
  switch (load.result) {
    case FirmwareLoad::Result::CannotOpen:
      return out_.Fail(kExitFile, ReadFileErrText());
    case FirmwareLoad::Result::TooLarge:
      return out_.Fail(kExitFile, ImageTooLargeText(load.fileSize));
    case FirmwareLoad::Result::ShortRead:
      return out_.Fail(kExitFile, ShortReadText(static_cast<int64_t>(load.image.size()), load.fileSize));
    case FirmwareLoad::Result::NotAFile:
      return out_.Fail(kExitFile, NotAFileText(choice.path));
    case FirmwareLoad::Result::Ok:
      break;
  }
  // The device is opened only after the whole image has been loaded.
  if (const int c = Open()) return c;
  ProgressView view;
  view.Status(FirmwareLoadedText(load.fileSize));
  session_.setProgress(&view);
  // The image is moved into the upgrade job, so load.image is not used after this point.
  session_.upgrade().SetImage(std::move(load.image), choice.nameBytes);
  DeviceWorker& worker = session_.worker();
  // The worker starts from application mode at the first upgrade step before the job is run.
  worker.mcuMode = MCU_MODE_APP;
  worker.upgradeStep = kUpgradeStart;
  const auto end = session_.RunWorkerJob(kRunUpgrade, kLoaderStartMs);
  session_.setProgress(nullptr);
  view.Finish();
  // After an interrupt no result is examined at all.
  if (end == Session::JobEnd::Interrupted) return Interrupted();

  const JobResult result = session_.upgrade().result();
  if (end == Session::JobEnd::Done && result.succeeded()) {
    // The device restarts into the new firmware: wait for it to come back.
    // It may have left already while the job showed its last texts.
    const bool back = session_.WaitUntil(
        [&] { return session_.leftAfterGoodImage() && session_.link().deviceOpen(); }, kRestartBackMs);
    if (cli::Interrupted()) return Interrupted();
    // A device that has not come back is only a note; the upgrade is still reported as a success.
    if (!back) out_.Note(tr("The device has not come back from its restart within %1 s.").arg(kRestartBackMs / 1000));
    return out_.Result(result.text);
  }
  // A failed upgrade is classified first by the result's kind, and then by how the job ended.
  switch (result.kind) {
    case JobResult::Kind::Refused:   // an image for another model, an image that fails its check
      return out_.Fail(kExitRefused, result.text);
    case JobResult::Kind::Unconfirmed:   // no verdict of the loader on the image ("DataLength==65", "...!=65")
      return out_.Fail(kExitCommunication, tr("The converter's loader sent no valid report on the image it received. "
                                              "The converter waits in its upgrade loader: start the upgrade again."));
    case JobResult::Kind::NoAnswer:
      // NoAnswer after a Done end, with the device still open, is reported with the job's own
      // text; otherwise it falls to the checks below.
      if (end == Session::JobEnd::Done && session_.link().deviceOpen())
        return out_.Fail(kExitCommunication, result.text);
      break;
    default:
      break;
  }
  // A time-out, or a device that left, means the loader did not come back; this text is used
  // instead of FailAfterJob's.
  if (end == Session::JobEnd::TimedOut || end == Session::JobEnd::DeviceGone)
    return out_.Fail(kExitCommunication, tr("The device did not come back in its upgrade loader."));
  // An empty result text is replaced by the upgrade job's time-out text.
  return FailAfterJob(end, result.text.isEmpty() ? UpgradeJob::TimeoutText() : result.text);
}

int CommandLine::Reset() {
  if (const int c = Open()) return c;
  // A single restart request. Success needs a valid reply with status 0, and RestartText supplies
  // the text in both cases.
  const Reply reply = session_.link().Request(CMD_RESTART, {}, kRestartAttempts);
  const QString text = RestartText(reply);
  if (!(reply.valid() && reply.status() == 0)) return out_.Fail(AnswerFailure(reply), text);
  return out_.Result(text);
}

int CommandLine::FactoryReset() {
  // Refused before the device is opened. Fail is called directly rather than UsageError, so no
  // help hint follows.
  if (!Flag("yes")) {
    return out_.Fail(kExitUsage, tr("factory-reset erases every setting and command line of the device and needs "
                                    "--yes. Back it up first with: dalvo-config backup FILE"));
  }
  if (const int c = Open()) return c;
  // The same pattern as Reset, with the factory-reset command and its own attempt count.
  const Reply reply = session_.link().Request(CMD_FACTORY_RESET, {}, kFactoryResetAttempts);
  const QString text = FactoryResetText(reply);
  if (!(reply.valid() && reply.status() == 0)) return out_.Fail(AnswerFailure(reply), text);
  return out_.Result(text);
}

int CommandLine::Send() {
  const QString tryHelp = QStringLiteral("dalvo-config send --help");
  QString error;
  // The arguments are joined by blanks, so "55 AA 01" and 55 AA 01 give the same text, which
  // CommandsOfText splits into commands.
  std::vector<CommandBytes> commands = CommandsOfText(args_.join(u' '), &error);
  // A text that does not parse fails with its own error; a text holding no command is a separate
  // usage error.
  if (!error.isEmpty()) return UsageError(out_, tr("HEX: %1").arg(error), tryHelp);
  if (commands.empty()) return UsageError(out_, tr("HEX holds no bytes to send."), tryHelp);
  int interval = kDefaultSendIntervalMs;
  if (Flag("interval")) {
    const QString text = parser_.value(QStringLiteral("interval"));
    if (!config::IsDecimalInRange(text, kMostSendIntervalMs))
      return UsageError(out_, tr("--interval: \"%1\" is not a pause in ms (0 to %2)").arg(text).arg(kMostSendIntervalMs),
                        tryHelp);
    // For example, --interval 250 pauses 250 ms between commands; without the flag the pause is 10
    // ms.
    interval = text.toInt();
  }
  // Every check on the hex text and the interval is done before the device is opened.
  if (const int c = Open()) return c;
  int bytes = 0;
  // The byte total and the command count are taken before commands is moved into the job.
  for (const CommandBytes& c : commands) bytes += static_cast<int>(c.size());
  const int count = static_cast<int>(commands.size());
  session_.lineSend().SetLine(LineToSend{0, std::move(commands), interval});
  const auto end = session_.RunWorkerJob(kRunSendLine, kJobStartMs);
  // Success needs a Done end and a complete last send. Otherwise StoppedText reports how many of
  // the count were sent.
  if (end == Session::JobEnd::Done && session_.lineSend().lastComplete())
    return out_.Result(session_.lastStatus(),
                       QJsonObject{{QStringLiteral("commands"), count}, {QStringLiteral("bytes"), bytes}});
  return FailAfterJob(end, LineSendJob::StoppedText(session_.lineSend().lastSent(), count));
}

int CommandLine::Decode() {
  const QString text = args_.join(u' ');
  // Read against the larger command area, so that only a text no line can
  // hold is called too long.
  constexpr int kLargestArea = 52, kFirmwareOfLargestArea = 15;
  // The largest area and its firmware are passed instead of a device's own values, since decode
  // opens no device.
  const CommandTextReading reading = ReadCommandText(text, kLargestArea, kFirmwareOfLargestArea);
  const QString tryHelp = QStringLiteral("dalvo-config decode --help");
  // Only characters that are not hex text are an error; hints, such as how a digit group was read,
  // never fail.
  if (reading.illegalCharacters) return UsageError(out_, tr("HEX: %1").arg(IllegalCharactersText()), tryHelp);
  if (reading.commands.isEmpty()) return UsageError(out_, tr("HEX holds no bytes to read."), tryHelp);
  if (out_.json()) {
    QJsonArray commands;
    // reading.bytes is indexed in step with reading.commands, with one entry per command.
    for (qsizetype i = 0; i < reading.commands.size(); ++i) {
      const CommandBytes& b = reading.bytes[static_cast<size_t>(i)];
      commands.append(QJsonObject{
          {QStringLiteral("bytes"), FormatHexBytes(b.data(), static_cast<int>(b.size())).trimmed()},
          {QStringLiteral("reading"), reading.commands[i]}});
    }
    out_.Json(QJsonObject{{QStringLiteral("ok"), true},
                          {QStringLiteral("commands"), commands},
                          {QStringLiteral("hints"), QJsonArray::fromStringList(reading.hints)}});
    return kExitOk;
  }
  for (const QString& r : reading.commands) out_.Data(r);
  // The readings go out as data on standard output, and the hints as notes.
  for (const QString& h : reading.hints) out_.Note(h);
  return kExitOk;
}

// --- dispatch -----------------------------------------------------------------------

namespace {
// The options given as "--name VALUE" (not "--name=VALUE") whose value is no command.
bool TakesValue(const QString& argument) {
  // Only a separate value of these four options is skipped when looking for the command name. The
  // --name=VALUE form is a single argument and needs no skipping.
  return argument == QLatin1String("--device") || argument == QLatin1String("--trace") ||
         argument == QLatin1String("--wait") || argument == QLatin1String("--interval");
}
}  // namespace

// Tells whether the arguments name a command. It is true at the first argument, after the program
// name, that is neither an option nor the value of one of the options above. After "--" the next
// argument, if any, counts, and a lone "-" counts as a command word.
bool IsCommandLine(const QStringList& arguments) {
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) return i + 1 < arguments.size();
    if (a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
      if (TakesValue(a)) ++i;   // its value
      continue;
    }
    return true;
  }
  return false;
}

QString CommandsHelp() {
  QString out = QStringLiteral("Commands (dalvo-config COMMAND [options]; no window, no display needed):\n");
  for (const Command& c : Commands()) {
    QString left = QLatin1String(c.name);
    if (*c.arguments) left += QLatin1Char(' ') + QLatin1String(c.arguments);
    // Uses the same 19-wide padded left column as OptionsHelp.
    out += QStringLiteral("  %1 %2\n").arg(left, -19).arg(QLatin1String(c.summary));
  }
  out += QStringLiteral(
      "GROUP: serial | switch | stream | modbus. dalvo-config COMMAND --help: its help.\n"
      "Options of every command:\n");
  // The options listed for every command are the four that most rows carry, plus quiet and
  // verbose.
  std::vector<Option> every{kDeviceOption, kJsonOption, kTraceOption, kWaitOption};
  every.insert(every.end(), CommonOptions().begin(), CommonOptions().end());
  out += OptionsHelp(every);
  out += QStringLiteral(
      "A FILE argument \"-\" is standard input (restore, verify, write, burn) or standard output\n"
      "(backup, read, read-list).\n"
      "Options of some commands:\n"
      "  restore --force     Restore a backup that comes from another model.\n"
      "  restore --dry-run   Check the file and show what a restore would change; write nothing.\n"
      "  restore --each      Wait for converters; restore and verify each one plugged in, one line\n"
      "                      per unit, until Ctrl+C; then a summary (exit code 0: none failed).\n"
      "  factory-reset --yes Really restore the factory settings.\n");
  out += QStringLiteral("Data and results go to standard output, errors to standard error as one line.\n\n");
  return out + ExitCodesHelp();
}

// Runs with a default-constructed TransportFactory handed to the Session.
int RunCommand(const QStringList& arguments) { return RunCommand(arguments, {}); }

int RunCommand(const QStringList& arguments, const TransportFactory& usbTransport) {
#if defined(Q_OS_WIN)
  // Standard input and output carry files ("-") and lines byte for byte, as on
  // Linux: in the C runtime's text mode a "\n" written became "\r\n" (a
  // backup's own "\r\n" lines "\r\r\n"), and a read stopped at a 0x1A byte.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // Only the exact argument --json switches the output to JSON, and it does so before parsing, so
  // usage errors found later come out as JSON too.
  const bool json = arguments.contains(QStringLiteral("--json"));
  const Output out(json);
  // The command: the first argument that is not an option (IsCommandLine).
  QString name;
  // The same scan as IsCommandLine. With no command word the name stays empty, FindCommand finds
  // nothing, and it is reported as an unknown command.
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) {
      name = arguments.value(i + 1);
      break;
    }
    if (a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
      if (TakesValue(a)) ++i;
      continue;
    }
    name = a;
    break;
  }
  const Command* command = FindCommand(name);
  if (!command) return UsageError(out, QStringLiteral("unknown command '%1'").arg(name), QStringLiteral("dalvo-config --help"));
  const QString tryHelp = QStringLiteral("dalvo-config %1 --help").arg(QLatin1String(command->name));

  QCommandLineParser parser;
  // With ParseAsLongOptions, -device is the same as --device, while -h, -V, -q and -v still match
  // their one-letter aliases.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  AddOptions(parser, command->options);
  AddOptions(parser, CommonOptions());
  AddOptions(parser, {kHelpOption, kVersionOption});
  // parse also fails on any option the chosen command did not register.
  if (!parser.parse(arguments)) return UsageError(out, parser.errorText(), tryHelp);
  // Help and version are answered before every other check, a missing argument included.
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(qPrintable(CommandHelp(*command)), stdout);
    return kExitOk;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    std::printf("dalvo-config %s\n", qPrintable(QCoreApplication::applicationVersion()));
    return kExitOk;
  }
  // An empty --device (an unset variable in a script) picks nothing: it must
  // not stand for "whichever converter is there".
  if (parser.optionNames().contains(QStringLiteral("device")) && parser.value(QStringLiteral("device")).isEmpty())
    return UsageError(out, QStringLiteral("--device needs a value"), tryHelp);
  if (parser.isSet(QStringLiteral("quiet")) && parser.isSet(QStringLiteral("verbose")))
    return UsageError(out, QStringLiteral("--quiet and --verbose cannot be given together"), tryHelp);
  SetVerbosity(parser.isSet(QStringLiteral("quiet"))     ? Verbosity::Quiet
               : parser.isSet(QStringLiteral("verbose")) ? Verbosity::Verbose
                                                         : Verbosity::Normal);
  QStringList args = parser.positionalArguments();
  // The first positional argument is the command name found by the scan above.
  args.removeFirst();   // the command
  // For example, send with three hex arguments has 3, within 1 to 1025; read with none is below 1
  // and gets the missing-argument text naming "GROUP [FILE]".
  if (args.size() < command->argumentCount || args.size() > command->argumentCount + command->optionalArguments) {
    const QString text = args.size() < command->argumentCount
                             ? QStringLiteral("%1: missing argument (%2)").arg(QLatin1String(command->name),
                                                                              QLatin1String(command->arguments))
                             : QStringLiteral("%1: unexpected argument '%2'").arg(QLatin1String(command->name),
                                                                                  args.value(command->argumentCount + command->optionalArguments));
    return UsageError(out, text, tryHelp);
  }
  // The interrupt handler is installed only once the command is certain to run.
  InstallInterruptHandler();
  CommandLine line(*command, args, parser, out, usbTransport);
  return line.Run();
}

}  // namespace dalvo::cli
