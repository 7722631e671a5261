#pragma once
// What the commands print: data and results on standard output (JSON with
// --json), failures as one line "dalvo-config: ..." on standard error (and, with
// --json, as an object on standard output too), and the progress of the long
// jobs on standard error.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

namespace dalvo::cli {

// Writes text to a standard stream: in the locale's encoding (UTF-8 on Linux);
// on Windows to a console as wide characters, else in UTF-8.
void WriteText(FILE* f, const QString& text);
// -q: no progress and no result texts, only data and errors. -v: each step and
// every frame on standard error. One setting for the whole command.
enum class Verbosity { Quiet, Normal, Verbose };
void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

class Output {
 public:
  explicit Output(bool json) : json_(json) {}
  bool json() const { return json_; }

  // Standard output carries a file ("-" as a file argument): results and
  // failure objects go to standard error instead.
  void TakeStdout() const { stdoutTaken_ = true; }
  bool stdoutTaken() const { return stdoutTaken_; }
  // A step of the work (-v only), on standard error.
  void Step(const QString& text) const;

  // A line (or lines) of data on standard output.
  void Data(const QString& text) const;
  void Json(const QJsonValue& value) const;
  // The result of a command that does something: its text on standard output,
  // or {"ok": true, "message": text, ...extra} with --json.
  int Result(const QString& text, QJsonObject extra = {}) const;
  // A note for the user on standard error ("dalvo-config: " before it).
  void Note(const QString& text) const;
  // A failure: the reason on standard error, with --json also
  // {"ok": false, "exitCode": code, "error": kind, "message": reason, ...extra}
  // on standard output. Returns code.
  int Fail(int code, const QString& reason, QJsonObject extra = {}) const;

  // A failure that happened beside the command's own work (the frame trace
  // could not be written): when it gives a text, a Result becomes a file
  // failure with it, and a Fail notes it first.
  void SetSideFailure(std::function<QString()> check) const { sideFailure_ = std::move(check); }

 private:
  QString SideFailure() const { return sideFailure_ ? sideFailure_() : QString(); }
  bool json_;
  mutable bool stdoutTaken_ = false;
  mutable std::function<QString()> sideFailure_;
};

// Progress of a long job on standard error. On a terminal one line (bar,
// percentage, the job's status text) is redrawn in place; elsewhere the
// percentage is printed every 10 % and the status texts as lines of their own
// while no transfer is under way.
class ProgressView {
 public:
  ProgressView();
  ~ProgressView();
  void Range(int maximum);
  void Position(int position);
  void Status(const QString& text);
  // A status text not to show: the command ends with a line of its own instead.
  void Hide(const QString& text) { hidden_ << text; }
  // Ends the bar's line (terminal); further output starts on a new line.
  void Finish();
  const QString& lastStatus() const { return status_; }

 private:
  void Redraw();
  Verbosity verbosity_;
  bool tty_;
  bool drawn_ = false;
  int maximum_ = 0;
  int position_ = 0;
  int lastTenth_ = -1;
  QString status_;
  QStringList hidden_;
};

bool StderrIsTerminal();

}  // namespace dalvo::cli
