#include "app/cli/cli_output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "app/cli/exit_codes.h"

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#define DALVO_ISATTY _isatty
#define DALVO_FILENO _fileno
#else
#include <unistd.h>
#define DALVO_ISATTY ::isatty
#define DALVO_FILENO ::fileno
#endif

namespace dalvo::cli {

void WriteText(FILE* f, const QString& text) {
#if defined(Q_OS_WIN)
  // A console takes the text as it is; through the code page (the console's is
  // not even the ANSI one) a character outside it would become '?'.
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  DWORD mode = 0;
  if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
    std::fflush(f);
    DWORD written = 0;
    WriteConsoleW(h, reinterpret_cast<const wchar_t*>(text.utf16()), static_cast<DWORD>(text.size()), &written,
                  nullptr);
    return;
  }
  // Into a file or a pipe: UTF-8, as on the other systems and as --json writes.
  std::fputs(text.toUtf8().constData(), f);
#else
  std::fputs(text.toLocal8Bit().constData(), f);
#endif
}

namespace {

std::atomic<Verbosity> verbosity{Verbosity::Normal};

void Put(FILE* f, const QString& text) {
  WriteText(f, text);
  if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', f);
  std::fflush(f);
}
// Texts of the cores end in "\r\n" for the window's fields; a line is a line here.
QString OneLine(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text.trimmed();
}
}  // namespace

const char* ExitKind(int code) {
  switch (code) {
    case kExitOk: return "ok";
    case kExitUsage: return "usage";
    case kExitNoDevice: return "no-device";
    case kExitSeveralDevices: return "several-devices";
    case kExitNoAccess: return "no-access";
    case kExitCommunication: return "communication";
    case kExitRefused: return "refused";
    case kExitFile: return "file";
    case kExitForeignModel: return "foreign-model";
    case kExitVerifyFailed: return "verify-failed";
    case kExitIncomplete: return "incomplete";
    case kExitInterrupted: return "interrupted";
    default: return "error";
  }
}

void SetVerbosity(Verbosity v) { verbosity.store(v); }
Verbosity CurrentVerbosity() { return verbosity.load(); }

bool StderrIsTerminal() { return DALVO_ISATTY(DALVO_FILENO(stderr)) != 0; }

void Output::Data(const QString& text) const { Put(stdout, text); }

void Output::Json(const QJsonValue& value) const {
  const QByteArray bytes = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  FILE* to = stdoutTaken_ ? stderr : stdout;
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
  std::fputc('\n', to);
  std::fflush(to);
}

int Output::Result(const QString& text, QJsonObject extra) const {
  // The work was done, but what was asked for beside it was not.
  const QString side = SideFailure();
  if (!side.isEmpty()) {
    // Both forms say what was done before the failure.
    if (!json_) Put(stdoutTaken_ ? stderr : stdout, OneLine(text));
    extra.insert(QStringLiteral("done"), OneLine(text));
    return Fail(kExitFile, side, extra);
  }
  if (json_) {
    extra.insert(QStringLiteral("ok"), true);
    extra.insert(QStringLiteral("message"), OneLine(text));
    Json(extra);
  } else if (CurrentVerbosity() != Verbosity::Quiet) {
    Put(stdoutTaken_ ? stderr : stdout, OneLine(text));
  }
  return kExitOk;
}

void Output::Step(const QString& text) const {
  if (CurrentVerbosity() == Verbosity::Verbose) Put(stderr, QStringLiteral("dalvo-config: ") + OneLine(text));
}

void Output::Note(const QString& text) const { Put(stderr, QStringLiteral("dalvo-config: ") + OneLine(text)); }

int Output::Fail(int code, const QString& reason, QJsonObject extra) const {
  const QString side = SideFailure();
  if (!side.isEmpty() && side != reason) Note(side);
  Put(stderr, QStringLiteral("dalvo-config: ") + OneLine(reason));
  if (json_) {
    extra.insert(QStringLiteral("ok"), false);
    extra.insert(QStringLiteral("exitCode"), code);
    extra.insert(QStringLiteral("error"), QString::fromLatin1(ExitKind(code)));
    extra.insert(QStringLiteral("message"), OneLine(reason));
    Json(extra);
  }
  return code;
}

// ---------------------------------------------------------------------------

// -v: every status as a line of its own (no bar to redraw); -q: nothing.
ProgressView::ProgressView()
    : verbosity_(CurrentVerbosity()), tty_(verbosity_ == Verbosity::Normal && StderrIsTerminal()) {}
ProgressView::~ProgressView() { Finish(); }

void ProgressView::Range(int maximum) {
  if (verbosity_ == Verbosity::Quiet) return;
  maximum_ = maximum;
  lastTenth_ = -1;
  Redraw();
}

void ProgressView::Position(int position) {
  if (verbosity_ == Verbosity::Quiet) return;
  position_ = position;
  if (tty_) {
    Redraw();
    return;
  }
  if (maximum_ <= 0) return;
  const int tenth = static_cast<int>(10LL * std::clamp(position_, 0, maximum_) / maximum_);
  if (tenth != lastTenth_) {
    lastTenth_ = tenth;
    Put(stderr, QStringLiteral("%1%").arg(tenth * 10));
  }
}

void ProgressView::Status(const QString& text) {
  const QString line = OneLine(text);
  if (line == status_) return;
  status_ = line;
  if (verbosity_ == Verbosity::Quiet || hidden_.contains(line)) return;
  if (tty_) {
    Redraw();
    return;
  }
  // While data is moving the status changes with every packet (-v: shown all the same).
  const bool transferring =
      verbosity_ != Verbosity::Verbose && maximum_ > 0 && position_ > 0 && position_ < maximum_;
  if (!transferring && !line.isEmpty()) Put(stderr, line);
}

void ProgressView::Redraw() {
  if (!tty_) return;
  QString line;
  if (maximum_ > 0) {
    constexpr int kWidth = 30;
    const int pos = std::clamp(position_, 0, maximum_);
    const int filled = static_cast<int>(static_cast<long long>(kWidth) * pos / maximum_);
    line = QStringLiteral("[%1%2] %3% ")
               .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
               .arg(static_cast<int>(100LL * pos / maximum_), 3);
  }
  line += status_;
  constexpr int kColumns = 79;   // stays on one line of an ordinary terminal
  if (line.size() > kColumns) line = line.left(kColumns - 3) + QStringLiteral("...");
  // \r back to the start, the line, and "erase to the end of the line".
  WriteText(stderr, "\r" + line + "\x1b[K");
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressView::Finish() {
  if (tty_ && drawn_) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  drawn_ = false;
}

}  // namespace dalvo::cli
