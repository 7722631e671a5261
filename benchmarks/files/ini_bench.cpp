// Times the real file code on large files: the skin read at start-up and the
// skin save on a 10 MB Setting.ini (goal: the save under 200 ms), and the
// import of a command list with 5 million lines.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/skins.h"
#include "cmdlist/cmd_list_file.h"

using namespace dalvo;

namespace {

// Runs the job the given number of times, converts each run's nanoseconds to milliseconds, sorts
// them and returns the element at index size/2. With 5 runs that is the third value; with an even
// count it is the upper of the two middle values. Runs must be at least 1, or there is no element
// to return.
double MedianMs(int runs, const std::function<void()>& job) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    job();
    ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Writes head, then lines until the bytes written, head included, reach targetBytes, so the file
// can overshoot by part of one line; tail comes after and is not counted. Lines n = 0, 50, 100,
// ... are section headers and the rest are keys, all ending in CRLF. If the file cannot be opened,
// nothing is written.
void WriteLines(const QString& path, qint64 targetBytes, const QByteArray& head, const QByteArray& tail) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(head);
  qint64 written = head.size();
  for (int n = 0; written < targetBytes; ++n) {
    const QByteArray line = n % 50 == 0 ? QByteArray("[Section") + QByteArray::number(n) + "]\r\n"
                                        : QByteArray("Key") + QByteArray::number(n) + "=some value\r\n";
    f.write(line);
    written += line.size();
  }
  f.write(tail);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  // The tail puts [SETUP] Skin=GRAY after 10 MB of other sections, so the skin read and the skin
  // save both have to get through the whole file.
  WriteLines(dir.filePath("Setting.ini"), 10 * 1024 * 1024, "; a large settings file\r\n", "[SETUP]\r\nSkin=GRAY\r\n");
  const double read = MedianMs(5, [&] { (void)ReadSkinText(dir.path()); });
  int skin = 0;
  // skin++ % 4 gives 0, 1, 2, 3, 0, so each of the five saves writes a value different from the
  // one before it.
  const double save = MedianMs(5, [&] { WriteSkin(dir.path(), static_cast<uint8_t>(skin++ % 4)); });
  std::printf("Setting.ini of 10 MB: skin read %.1f ms, skin save %.1f ms (goal under 200 ms)\n", read, save);

  const QString list = dir.filePath("big.ini");
  // The target is 5,000,000 × 20 = 100,000,000 bytes, and the tail is empty.
  WriteLines(list, 5000000LL * 20, "[CMD_LIST]\r\nCmdLine1=55 AA 01\r\n", "");
  const double import = MedianMs(3, [&] { (void)LoadCmdListFile(list); });
  // Integer division: 100,000,000 bytes prints as 95 MB.
  std::printf("command list of %lld MB: import %.1f ms\n", QFile(list).size() / (1024 * 1024), import);
  return 0;
}
