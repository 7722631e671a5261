#pragma once
// Writes a whole file so that it is either replaced completely or left as it
// was: the data goes to a temporary file beside it, which is renamed over the
// file only when every byte reached the disk. A save killed part-way leaves its
// temporary file behind; the next save of the same file removes it.
//
// Every save goes to a regular file. A symbolic link is followed (link by link)
// and the file it leads to is saved, in that file's folder, so the link stays
// a link; a folder, a device, a pipe or a socket is refused and left alone.
#include <QByteArray>
#include <QString>

namespace dalvo {

// Where a save of a path writes.
struct SaveTarget {
  QString path;    // the file written: the path itself, or where its links lead
  QString error;   // why nothing may be written there; empty when it may
  bool ok() const { return error.isEmpty(); }
};

// Follows the symbolic links of path and checks what they end at: nothing yet
// or a regular file is a target; anything else is refused, with the reason.
SaveTarget ResolveSaveTarget(const QString& path);
// The same as a yes or no: false, with the reason in *error, when a save of
// path would be refused.
bool CanSaveTo(const QString& path, QString* error = nullptr);

// Returns false (with the reason in error, if given) when the file could not be
// written; the old file is then untouched and no temporary file is left.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Prefix of the temporary files of saves of the file named fileName.
QString TemporaryPrefix(const QString& fileName);

}  // namespace dalvo
