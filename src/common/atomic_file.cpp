#include "common/atomic_file.h"

#include <QSaveFile>

namespace dalvo {

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile f(path);
  auto fail = [&] {
    if (error) *error = f.errorString();
    f.cancelWriting();
    return false;
  };
  if (!f.open(QIODevice::WriteOnly)) return fail();
  if (f.write(data) != data.size()) return fail();
  // QSaveFile buffers the data; a write error that only shows when the buffer
  // is flushed (a full disk, a size limit) must stop the rename, which commit()
  // alone does not do.
  if (!f.flush()) return fail();
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace dalvo
