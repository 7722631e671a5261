#pragma once
// Writes a whole file so that it is either replaced completely or left as it
// was: the data goes to a temporary file beside it, which is renamed over the
// file only when every byte reached the disk. A save killed part-way leaves its
// temporary file behind; the next save of the same file removes it.
#include <QByteArray>
#include <QString>

namespace dalvo {

// Returns false (with the reason in error, if given) when the file could not be
// written; the old file is then untouched and no temporary file is left.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Prefix of the temporary files of saves of the file named fileName.
QString TemporaryPrefix(const QString& fileName);

}  // namespace dalvo
