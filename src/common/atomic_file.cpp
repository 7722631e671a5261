/*
 * Saves a file by writing all of its bytes to a new temporary file beside the target and then
 * renaming that file over the target. WriteFileAtomically first resolves the path through
 * ResolveSaveTarget, which follows symbolic links and refuses anything that exists and is not a
 * regular file; CanSaveTo gives the same verdict without writing. Before each save, temporaries of
 * the same file name older than a minute are deleted. The new temporary is named from
 * TemporaryPrefix, the process id and a counter, then flushed, synced, given the old file's
 * permissions and renamed.
 */
#include "common/atomic_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>

#include "common/visible_text.h"

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dalvo {
namespace {

// A temporary file this old belongs to a save that did not finish.
constexpr qint64 kStaleSeconds = 60;
// More links in a row than this go round (the kernel's own limit is 40).
constexpr int kMostLinks = 40;

// What path is, for a refusal: it exists and is not a regular file.
QString NotRegularKind(const QString& path) {
#if !defined(Q_OS_WIN)
  // stat tells devices, pipes and sockets apart, which the QFileInfo fallback below cannot do.
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return QCoreApplication::translate("Files", "a folder");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QCoreApplication::translate("Files", "a device");
    if (S_ISFIFO(st.st_mode)) return QCoreApplication::translate("Files", "a pipe");
    if (S_ISSOCK(st.st_mode)) return QCoreApplication::translate("Files", "a socket");
  }
#endif
  // On Windows, or when stat fails, only a folder is told apart; anything else gets the combined
  // wording.
  if (QFileInfo(path).isDir()) return QCoreApplication::translate("Files", "a folder");
  return QCoreApplication::translate("Files", "a device, a pipe or a socket");
}

void RemoveStaleTemporaries(const QDir& dir, const QString& fileName) {
  const QString prefix = TemporaryPrefix(fileName);
  // A save at 12:00:00 UTC removes a temporary last modified at 11:58:59 and keeps one from
  // 11:59:30, which may belong to a save still under way.
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-kStaleSeconds);
  // Hidden is needed because the prefix starts with a dot, which makes these files hidden on
  // Unix-like systems.
  const QFileInfoList found = dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& f : found) {
    // Only names that start with the exact prefix are removed, whatever else the pattern matched.
    if (f.fileName().startsWith(prefix) && f.lastModified().toUTC() < old) QFile::remove(f.absoluteFilePath());
  }
}

bool ReplaceFile(const QString& from, const QString& to) {
#if defined(Q_OS_WIN)
  // MOVEFILE_REPLACE_EXISTING lets the move replace an existing target, and MOVEFILE_WRITE_THROUGH
  // makes the call return only once the move is on the disk.
  return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  // rename replaces an existing target in one step, so a reader sees either the old file or the
  // new one, never a mix.
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

}  // namespace

QString TemporaryPrefix(const QString& fileName) {
  // "Setting.ini" gives ".Setting.ini.dalvo-save-"; the process id and a counter are appended to
  // make each name.
  return QLatin1Char('.') + fileName + QStringLiteral(".dalvo-save-");
}

SaveTarget ResolveSaveTarget(const QString& path) {
  SaveTarget t{path, {}};
  if (path.isEmpty()) {
    t.error = QCoreApplication::translate("Files", "no file name given");
    return t;
  }
  bool linked = false;
  // Each pass resolves one link, and kMostLinks passes that still end on a link count as a loop; a
  // link a that leads to b, which leads back to a, stops when links reaches 40.
  for (int links = 0; QFileInfo(t.path).isSymbolicLink(); ++links) {
    if (links == kMostLinks) {
      t.error = QCoreApplication::translate("Files", "its symbolic links go round: nothing was written");
      return t;
    }
    t.path = QFileInfo(t.path).symLinkTarget();   // absolute, whether or not it exists
    linked = true;
  }
  const QFileInfo info(t.path);
  // A path that does not exist yet is a valid target, since the save creates it.
  if (!info.exists() || info.isFile()) return t;
  const QString kind = NotRegularKind(t.path);
  // After links the final path is named, because it differs from the one that was asked for.
  t.error = linked ? QCoreApplication::translate("Files", "it leads to %1, which is %2, not a regular file: nothing was written")
                         .arg(VisibleText(QDir::toNativeSeparators(t.path)), kind)
                   : QCoreApplication::translate("Files", "it is %1, not a regular file: nothing was written").arg(kind);
  return t;
}

bool CanSaveTo(const QString& path, QString* error) {
  const SaveTarget target = ResolveSaveTarget(path);
  if (!target.ok() && error) *error = target.error;
  return target.ok();
}

bool WriteFileAtomically(const QString& requested, const QByteArray& data, QString* error) {
  const SaveTarget target = ResolveSaveTarget(requested);
  if (!target.ok()) {
    if (error) *error = target.error;
    return false;
  }
  const QString& path = target.path;
  const QFileInfo info(path);
  const QDir dir = info.absoluteDir();
  RemoveStaleTemporaries(dir, info.fileName());

  // The counter is shared by every save in the process, so two saves of the same file get
  // different temporary names, and the process id keeps names from different processes apart.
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
  // NewOnly fails when the name already exists, so no leftover file is ever reused or truncated.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return fail(f.errorString());
  // fail closes and deletes the temporary, so the target is left as it was.
  if (f.write(data) != data.size() || !f.flush()) return fail(f.errorString());
  // The bytes reach the disk before the name does.
#if defined(Q_OS_WIN)
  const bool synced = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(f.handle()))) != 0;
#else
  const bool synced = ::fsync(f.handle()) == 0;
#endif
  if (!synced) return fail(QCoreApplication::translate("Files", "cannot write %1 to the disk").arg(tmp));
  f.close();
  // f names the temporary here, so the temporary takes over the old file's permissions; a new file
  // keeps the default ones.
  if (info.exists()) f.setPermissions(QFile::permissions(path));
  // When the rename fails the temporary is removed and the old file stays untouched.
  if (!ReplaceFile(tmp, path)) return fail(QCoreApplication::translate("Files", "cannot replace %1").arg(path));
  return true;
}

}  // namespace dalvo
