#include "cmdlist/cmd_list_file.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "common/ansi_codec.h"
#include "common/atomic_file.h"
#include "common/decimal_text.h"
#include "common/ini_file.h"

namespace dalvo {
namespace {

const QString kSection = QStringLiteral("CMD_LIST");

QString Key(const char* name, int line) { return QString::fromLatin1(name) + QString::number(line); }

}  // namespace

QString CmdListSavePath(const QString& chosenPath) {
  const QString name = QFileInfo(chosenPath).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
  if (extension == QStringLiteral("ini")) return chosenPath;
  return chosenPath + QStringLiteral(".ini");
}

QString CmdListSection() { return kSection; }

void WriteCmdListSection(IniFile& ini, const CmdListRows& rows) {
  for (int n = 1; n <= kCmdLineCount; ++n) {
    const CmdListRow& row = rows[static_cast<size_t>(n - 1)];
    ini.Set(kSection, Key("CmdLine", n), row.command);
    ini.Set(kSection, Key("Check", n), row.checked ? QStringLiteral("1") : QStringLiteral("0"));
    ini.Set(kSection, Key("CmdTime", n), row.time);
    ini.Set(kSection, Key("Note", n), row.remark);
  }
}

bool SaveCmdListFile(const QString& path, const CmdListRows& rows, QString* error) {
  // A target that is no file is refused before anything is read from it.
  if (!CanSaveTo(path, error)) return false;
  IniFile ini;
  if (QFileInfo::exists(path)) {
    bool ok = false;
    QString reason;
    ini = IniFile::Load(path, &ok, FileKind::CommandList, &reason);
    if (!ok) {
      if (error) *error = QCoreApplication::translate("CommandList", "the existing file cannot be read") + QStringLiteral(" (%1)").arg(reason);
      return false;
    }
  }
  WriteCmdListSection(ini, rows);
  // The file is written in the ANSI code page. Text the code page cannot hold
  // (a remark with characters outside it) would come back as '?', so such a
  // file is written in UTF-8 with a byte order mark instead, which the reader
  // recognises; nothing typed is lost.
  const QString text = ini.ToText();
  bool representable = true;
  ToAnsi(text, &representable);
  if (representable) return ini.Save(path, error);
  return WriteFileAtomically(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), error);
}

CmdListRows ReadCmdListSection(const IniFile& ini) {
  CmdListRows rows;
  for (int n = 1; n <= kCmdLineCount; ++n) {
    CmdListRow& row = rows[static_cast<size_t>(n - 1)];
    row.command = ini.Get(kSection, Key("CmdLine", n), QString(), kCmdTextMaxChars);
    row.checked = ParseDecimalLong(ini.Get(kSection, Key("Check", n), QString(), kCmdFieldMaxChars)) != 0;
    row.time = ini.Get(kSection, Key("CmdTime", n), QString(), kCmdFieldMaxChars);
    row.remark = ini.Get(kSection, Key("Note", n), QString(), kCmdFieldMaxChars);
  }
  return rows;
}

namespace {

bool HasListKeys(const IniFile& ini) {
  for (int n = 1; n <= kCmdLineCount; ++n) {
    for (const char* key : {"CmdLine", "Check", "CmdTime", "Note"}) {
      if (ini.Has(kSection, Key(key, n))) return true;
    }
  }
  return false;
}

}  // namespace

CmdListRows LoadCmdListFile(const QString& path) {
  return ReadCmdListSection(IniFile::Load(path, nullptr, FileKind::CommandList));
}

bool ImportCmdListFile(const QString& path, CmdListRows* rows, QString* error) {
  bool readable = false;
  QString reason;
  const IniFile ini = IniFile::Load(path, &readable, FileKind::CommandList, &reason);
  if (!readable) {
    if (error) *error = reason;
    return false;
  }
  if (!HasListKeys(ini)) {
    if (error) {
      *error = QCoreApplication::translate("CommandList",
                                           "This is not a command list file: it has no [CMD_LIST] section with "
                                           "command lines (CmdLine1 ... CmdLine32).");
    }
    return false;
  }
  *rows = ReadCmdListSection(ini);
  return true;
}

}  // namespace dalvo
