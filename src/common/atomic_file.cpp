#include "common/atomic_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dalvo {
namespace {

// A temporary file this old belongs to a save that did not finish.
constexpr qint64 kStaleSeconds = 60;

void RemoveStaleTemporaries(const QDir& dir, const QString& fileName) {
  const QString prefix = TemporaryPrefix(fileName);
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-kStaleSeconds);
  const QFileInfoList found = dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& f : found) {
    if (f.fileName().startsWith(prefix) && f.lastModified().toUTC() < old) QFile::remove(f.absoluteFilePath());
  }
}

bool ReplaceFile(const QString& from, const QString& to) {
#if defined(Q_OS_WIN)
  return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

}  // namespace

QString TemporaryPrefix(const QString& fileName) {
  return QLatin1Char('.') + fileName + QStringLiteral(".dalvo-save-");
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  const QFileInfo info(path);
  const QDir dir = info.absoluteDir();
  RemoveStaleTemporaries(dir, info.fileName());

  static std::atomic<unsigned> counter{0};
  const QString tmp = dir.filePath(TemporaryPrefix(info.fileName()) +
                                   QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(counter++));
  QFile f(tmp);
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    f.close();
    QFile::remove(tmp);
    return false;
  };
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return fail(f.errorString());
  if (f.write(data) != data.size() || !f.flush()) return fail(f.errorString());
  // The bytes reach the disk before the name does.
#if defined(Q_OS_WIN)
  const bool synced = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle()))) != 0;
#else
  const bool synced = ::fsync(f.handle()) == 0;
#endif
  if (!synced) return fail(QCoreApplication::translate("Files", "cannot write %1 to the disk").arg(tmp));
  f.close();
  if (info.exists()) f.setPermissions(QFile::permissions(path));
  if (!ReplaceFile(tmp, path)) return fail(QCoreApplication::translate("Files", "cannot replace %1").arg(path));
  return true;
}

}  // namespace dalvo
