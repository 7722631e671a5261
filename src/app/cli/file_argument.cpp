/*
 * Sends a file argument to a path the file code can use: a plain path is used as given, while "-"
 * is turned into a file in a temporary folder that the object owns. That folder lives only as long
 * as the object, so the object must outlive every use of path(). A read is prepared with
 * PrepareRead, which copies standard input in first. A write is prepared with PrepareWrite, then
 * the file code writes to path(), then FinishWrite copies that file to standard output.
 */
#include "app/cli/file_argument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "common/visible_text.h"

namespace dalvo::cli {

FileArgument::FileArgument(QString argument)
    : argument_(std::move(argument)), path_(argument_), shown_(VisibleText(argument_)) {}

bool FileArgument::PrepareRead(QString* error) {
  if (!standardStream()) return true;
  shown_ = QCoreApplication::translate("CommandLine", "standard input");
  dir_ = std::make_unique<QTemporaryDir>();
  path_ = dir_->filePath(QStringLiteral("stdin.ini"));
  QFile in, out(path_);
  // The folder is checked before anything is opened, and standard input is opened before the
  // temporary file.
  if (!dir_->isValid() || !in.open(stdin, QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
    if (error) *error = QCoreApplication::translate("CommandLine", "Standard input cannot be read: no temporary file can be made.");
    return false;
  }
  // Read in pieces: standard input may be a pipe of unknown length. No file
  // the commands read is larger than 1 MiB: one byte more is enough for the
  // file's own size check to refuse it, however much more comes.
  constexpr qint64 kMostBytes = (qint64{1} << 20) + 1;
  // Pieces are at most 64 KiB. With full pieces, 16 reads take 1048576 bytes and the 17th asks for
  // min(65536, 1) = 1 byte; taken then equals kMostBytes and the rest of the pipe is left unread.
  // An empty piece (end of input) ends the loop early.
  for (qint64 taken = 0; taken < kMostBytes;) {
    const QByteArray piece = in.read(std::min<qint64>(1 << 16, kMostBytes - taken));
    taken += piece.size();
    if (piece.isEmpty()) break;
    if (out.write(piece) != piece.size()) {
      if (error) *error = QCoreApplication::translate("CommandLine", "Standard input cannot be read: %1").arg(out.errorString());
      return false;
    }
  }
  return true;
}

bool FileArgument::PrepareWrite(QString* error) {
  if (!standardStream()) return true;
  shown_ = QCoreApplication::translate("CommandLine", "standard output");
  dir_ = std::make_unique<QTemporaryDir>();
  path_ = dir_->filePath(QStringLiteral("stdout.ini"));
  if (!dir_->isValid()) {
    if (error) *error = QCoreApplication::translate("CommandLine", "Standard output cannot be written: no temporary file can be made.");
    return false;
  }
  return true;
}

bool FileArgument::FinishWrite(QString* error) const {
  if (!standardStream()) return true;
  QFile f(path_);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QCoreApplication::translate("CommandLine", "Standard output cannot be written: %1").arg(f.errorString());
    return false;
  }
  const QByteArray bytes = f.readAll();
  // Flushing here makes a write error part of the result.
  const bool written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
                           static_cast<size_t>(bytes.size()) &&
                       std::fflush(stdout) == 0;
  if (!written && error) *error = QCoreApplication::translate("CommandLine", "Standard output cannot be written.");
  return written;
}

QString FileArgument::Shown(QString text) const {
  // The full path is replaced before the bare file name; the other order would leave the folder
  // part in front of shown_.
  if (!standardStream() || path_.isEmpty()) return text;
  text.replace(path_, shown_);
  text.replace(QFileInfo(path_).fileName(), shown_);
  return text;
}

}  // namespace dalvo::cli
