#pragma once
// A file argument of a command: a path, or "-" for standard input (a file the
// command reads) or standard output (a file it writes). The file code works on
// paths, so "-" goes through a temporary file: standard input is copied into
// one before it is read, and a file written there is copied to standard output.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace dalvo::cli {

class FileArgument {
 public:
  explicit FileArgument(QString argument);
  bool standardStream() const { return argument_ == QLatin1String("-"); }

  // For a file to read: with "-", copies standard input into a temporary file.
  // False with *error when that cannot be done.
  bool PrepareRead(QString* error);
  // For a file to write: with "-", makes the temporary file's folder.
  bool PrepareWrite(QString* error);
  // The path the file code reads or writes.
  QString path() const { return path_; }
  // After the file was written to path(): with "-", copies it to standard output.
  bool FinishWrite(QString* error) const;
  // The name for messages: the argument, or "standard input" / "standard output".
  QString shown() const { return shown_; }
  // A message of the file code with the temporary file's name replaced by shown().
  QString Shown(QString text) const;

 private:
  QString argument_;
  QString path_;
  QString shown_;
  std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace dalvo::cli
