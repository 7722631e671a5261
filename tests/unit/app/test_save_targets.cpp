// Every kind of save against every kind of target: a regular file is
// replaced, a symbolic link keeps being a link and its file is saved, and
// anything that is not a regular file is refused and left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "cmdlist/cmd_list_file.h"
#include "commission/device_backup.h"
#include "common/atomic_file.h"
#include "common/ini_file.h"
#include "device/frame_trace.h"
#include "testwin/scene_file.h"
#include "virtualdevice/state_file.h"

#if !defined(Q_OS_WIN)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace dalvo {
namespace {

const QByteArray kOld = "[OLD]\r\nkept=1\r\n";

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(data), data.size());
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Save {
  const char* name;
  std::function<bool(const QString& path, QString* error)> run;
};

std::vector<Save> Saves() {
  return {
      {"atomic write", [](const QString& p, QString* e) { return WriteFileAtomically(p, "data", e); }},
      {"backup", [](const QString& p, QString* e) { return commission::SaveBackupFile(p, commission::DeviceBackup{}, e); }},
      {"settings group",
       [](const QString& p, QString* e) {
         return commission::SaveGroupFile(p, config::SettingsGroup::Serial, config::SettingsRecords{}, e);
       }},
      {"command list", [](const QString& p, QString* e) { return SaveCmdListFile(p, CmdListRows{}, e); }},
      {"scene",
       [](const QString& p, QString* e) {
         static DmxImage image{};
         return SaveSceneFile(p, image, e);
       }},
      {"Setting.ini",
       [](const QString& p, QString* e) {
         return IniFile::SetInFile(p, "SETUP", "Skin", "BLUE", FileKind::Settings, e);
       }},
      {"device state", [](const QString& p, QString* e) { return vdev::SaveStateFile(p, vdev::StoredState{}, e); }},
      {"frame trace",
       [](const QString& p, QString* e) {
         auto trace = FrameTrace::Open(p, e);
         return trace != nullptr;
       }},
  };
}

// The scratch folders of one case: "here" holds the path saved to, "there"
// what a link may lead to in another folder.
struct Scratch {
  QTemporaryDir root;
  QString here = root.filePath("here");
  QString there = root.filePath("there");
  Scratch() {
    QDir().mkpath(here);
    QDir().mkpath(there);
  }
  QString Here(const char* name) const { return QDir(here).filePath(QString::fromLatin1(name)); }
  QString There(const char* name) const { return QDir(there).filePath(QString::fromLatin1(name)); }
  // The names in a folder, hidden ones (a temporary file left behind) too.
  static QStringList Names(const QString& dir) {
    QStringList n = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    n.sort();
    return n;
  }
};

enum class Outcome { Saved, Refused };

struct Target {
  const char* name;
  // Makes the target at s.Here("t"); returns the file a save must write (empty
  // for a refusal) or false when this system cannot make it (skipped).
  std::function<bool(Scratch& s, QString* written)> make;
  Outcome outcome;
};

#if !defined(Q_OS_WIN)
bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

bool MakeSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  if (fd < 0 || static_cast<size_t>(name.size()) >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, name.constData(), static_cast<size_t>(name.size()));
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);   // the socket file stays
  return bound;
}

bool Link(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}
#endif

std::vector<Target> Targets() {
  std::vector<Target> t = {
      {"regular file",
       [](Scratch& s, QString* w) {
         WriteAll(s.Here("t"), kOld);
         *w = s.Here("t");
         return true;
       },
       Outcome::Saved},
      {"missing file", [](Scratch& s, QString* w) { return *w = s.Here("t"), true; }, Outcome::Saved},
      {"folder", [](Scratch& s, QString*) { return QDir().mkpath(s.Here("t")); }, Outcome::Refused},
  };
#if !defined(Q_OS_WIN)
  const std::vector<Target> posix = {
      {"link to a file",
       [](Scratch& s, QString* w) {
         WriteAll(s.Here("file"), kOld);
         *w = s.Here("file");
         return Link("file", s.Here("t"));   // relative, as ln -s makes it
       },
       Outcome::Saved},
      {"dangling link",
       [](Scratch& s, QString* w) {
         *w = s.There("new");
         return Link(s.There("new"), s.Here("t"));
       },
       Outcome::Saved},
      {"link into another folder, through a second link",
       [](Scratch& s, QString* w) {
         WriteAll(s.There("file"), kOld);
         *w = s.There("file");
         return Link(s.There("file"), s.There("link")) && Link("../there/link", s.Here("t"));
       },
       Outcome::Saved},
      {"links that go round", [](Scratch& s, QString*) { return Link("t", s.Here("t")); }, Outcome::Refused},
      {"named pipe", [](Scratch& s, QString*) { return MakeFifo(s.Here("t")); }, Outcome::Refused},
      {"link to a named pipe",
       [](Scratch& s, QString*) { return MakeFifo(s.There("fifo")) && Link(s.There("fifo"), s.Here("t")); },
       Outcome::Refused},
      {"socket", [](Scratch& s, QString*) { return MakeSocket(s.Here("t")); }, Outcome::Refused},
      // The same device as /dev/null, made in the scratch folder (needs the
      // right to make device nodes; skipped without it).
      {"character device",
       [](Scratch& s, QString*) {
         return ::mknod(QFile::encodeName(s.Here("t")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
       },
       Outcome::Refused},
  };
  t.insert(t.end(), posix.begin(), posix.end());
#endif
  return t;
}

// What a path is, without following a link: to see that a refused target is
// untouched and that a link stays a link.
QString Kind(const QString& path) {
#if !defined(Q_OS_WIN)
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link to " + QFileInfo(path).symLinkTarget();
  if (S_ISREG(st.st_mode)) return "file";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "pipe";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISCHR(st.st_mode)) return "device";
  return "other";
#else
  const QFileInfo i(path);
  return !i.exists() ? "missing" : i.isDir() ? "folder" : i.isFile() ? "file" : "other";
#endif
}

TEST(SaveTargets, EverySaveFollowsLinksAndRefusesWhatIsNoRegularFile) {
  for (const Save& save : Saves()) {
    for (const Target& target : Targets()) {
      SCOPED_TRACE(std::string(save.name) + " onto a " + target.name);
      Scratch s;
      ASSERT_TRUE(s.root.isValid());
      QString written;
      if (!target.make(s, &written)) {
        if (std::string(target.name) == "character device") continue;   // no right to make one here
        FAIL() << "cannot make the target";
      }
      const QString path = s.Here("t");
      const QString kindBefore = Kind(path);
      const QStringList hereBefore = Scratch::Names(s.here), thereBefore = Scratch::Names(s.there);
      QString error;
      const bool saved = save.run(path, &error);
      if (target.outcome == Outcome::Refused) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.contains("not a regular file") || error.contains("go round")) << error.toStdString();
        EXPECT_EQ(Kind(path), kindBefore);
        EXPECT_EQ(Scratch::Names(s.here), hereBefore);
        EXPECT_EQ(Scratch::Names(s.there), thereBefore);
        continue;
      }
      ASSERT_TRUE(saved) << error.toStdString();
      // The link (if it was one) is still that link; the file it leads to was written.
      EXPECT_EQ(Kind(path), kindBefore == "missing" ? QString("file") : kindBefore);
      EXPECT_EQ(Kind(written), "file");
      const QByteArray bytes = ReadAll(written);
      EXPECT_FALSE(bytes.isEmpty());
      EXPECT_NE(bytes, kOld);
      // Nothing else was made or left in either folder.
      QStringList expectedHere = hereBefore, expectedThere = thereBefore;
      QStringList& folder = QFileInfo(written).absolutePath() == QDir(s.there).absolutePath() ? expectedThere
                                                                                               : expectedHere;
      if (!folder.contains(QFileInfo(written).fileName())) folder << QFileInfo(written).fileName();
      expectedHere.sort();
      expectedThere.sort();
      EXPECT_EQ(Scratch::Names(s.here), expectedHere);
      EXPECT_EQ(Scratch::Names(s.there), expectedThere);
    }
  }
}

#if !defined(Q_OS_WIN)
// A refusal through a link names where the link leads; one of the path itself
// says what it is (the caller names the path).
TEST(SaveTargets, TheRefusalSaysWhatTheTargetIs) {
  Scratch s;
  ASSERT_TRUE(MakeFifo(s.There("fifo")) && Link(s.There("fifo"), s.Here("link")));
  ASSERT_TRUE(QDir().mkpath(s.Here("folder")));
  EXPECT_EQ(ResolveSaveTarget(s.Here("link")).error,
            QString("it leads to %1, which is a pipe, not a regular file: nothing was written").arg(s.There("fifo")));
  EXPECT_EQ(ResolveSaveTarget(s.Here("folder")).error, "it is a folder, not a regular file: nothing was written");
  EXPECT_EQ(ResolveSaveTarget(s.There("fifo")).error, "it is a pipe, not a regular file: nothing was written");
  EXPECT_EQ(ResolveSaveTarget("").error, "no file name given");
}
#endif

}  // namespace
}  // namespace dalvo
