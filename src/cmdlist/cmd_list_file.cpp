#include "cmdlist/cmd_list_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "common/ansi_codec.h"
#include "common/atomic_file.h"
#include "common/decimal_text.h"
#include "common/ini_file.h"
#include "common/visible_text.h"

namespace dalvo {
namespace {

const QString kSection = QStringLiteral("CMD_LIST");

// Key("CmdLine", 5) gives "CmdLine5".
QString Key(const char* name, int line) { return QString::fromLatin1(name) + QString::number(line); }

}  // namespace

QString CmdListSavePath(const QString& chosenPath) {
  // Only the file name is examined, so a dot in a folder name does not count as an extension. The
  // comparison is exact: "a.txt" becomes "a.txt.ini" and "list.INI" becomes "list.INI.ini".
  const QString name = QFileInfo(chosenPath).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
  if (extension == QStringLiteral("ini")) return chosenPath;
  return chosenPath + QStringLiteral(".ini");
}

QString CmdListSection() { return kSection; }

QString IncompleteLinesKey() { return QStringLiteral("IncompleteLines"); }

bool ParseLineNumbers(const QString& text, QList<int>* lines) {
  QList<int> parsed;
  if (!text.trimmed().isEmpty()) {
    for (const QString& part : text.split(QLatin1Char(','))) {
      const QString n = part.trimmed();
      // Each entry must be one or two digits, 1 to 32, and strictly above the one before. "3, 7"
      // and "03" pass; "7,3", "3,,7" and "3,3" fail. On failure *lines is left untouched; blank
      // text yields an empty list.
      bool digits = !n.isEmpty() && n.size() <= 2;
      for (QChar c : n) digits = digits && c >= u'0' && c <= u'9';
      const int line = digits ? n.toInt() : 0;
      if (line < 1 || line > kCmdLineCount || (!parsed.isEmpty() && line <= parsed.last())) return false;
      parsed << line;
    }
  }
  *lines = parsed;
  return true;
}

QString LineNumbersValue(const QList<int>& lines) {
  QStringList parts;
  for (int n : lines) parts << QString::number(n);
  // Written without spaces, e.g. "3,7", which ParseLineNumbers reads back.
  return parts.join(QLatin1Char(','));
}

void WriteCmdListSection(IniFile& ini, const CmdListRows& rows) {
  for (int n = 1; n <= kCmdLineCount; ++n) {
    const CmdListRow& row = rows[static_cast<size_t>(n - 1)];
    ini.Set(kSection, Key("CmdLine", n), row.command);
    ini.Set(kSection, Key("Check", n), row.checked ? QStringLiteral("1") : QStringLiteral("0"));
    ini.Set(kSection, Key("CmdTime", n), row.time);
    ini.Set(kSection, Key("Note", n), row.remark);
  }
}

bool SaveCmdListFile(const QString& path, const CmdListRows& rows, QString* error, const QList<int>& incompleteLines) {
  // A target that is no file is refused before anything is read from it.
  if (!CanSaveTo(path, error)) return false;
  IniFile ini;
  // An existing file is loaded first so that keys and sections this code does not write survive.
  // One that cannot be read is refused rather than overwritten.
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
  // The key is also rewritten when the file already had it, so an empty list clears an earlier
  // value instead of leaving stale line numbers.
  if (!incompleteLines.isEmpty() || ini.Has(kSection, IncompleteLinesKey()))
    ini.Set(kSection, IncompleteLinesKey(), LineNumbersValue(incompleteLines));
  // The file is written in the ANSI code page. Text the code page cannot hold
  // (a remark with characters outside it) would come back as '?', so such a
  // file is written in UTF-8 with a byte order mark instead, which the reader
  // recognises; nothing typed is lost.
  const QString text = ini.ToText();
  bool representable = true;
  // The converted bytes are discarded; the call serves only to learn whether every character fits
  // the code page.
  ToAnsi(text, &representable);
  if (representable) return ini.Save(path, error);
  return WriteFileAtomically(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), error);
}

CmdListRows ReadCmdListSection(const IniFile& ini) {
  CmdListRows rows;
  for (int n = 1; n <= kCmdLineCount; ++n) {
    CmdListRow& row = rows[static_cast<size_t>(n - 1)];
    row.command = ini.Get(kSection, Key("CmdLine", n), QString(), kCmdTextMaxChars);
    // A Check value that parses to any nonzero number counts as checked.
    row.checked = ParseDecimalLong(ini.Get(kSection, Key("Check", n), QString(), kCmdFieldMaxChars)) != 0;
    row.time = ini.Get(kSection, Key("CmdTime", n), QString(), kCmdFieldMaxChars);
    row.remark = ini.Get(kSection, Key("Note", n), QString(), kCmdFieldMaxChars);
  }
  return rows;
}

namespace {

bool HasListKeys(const IniFile& ini) {
  for (int n = 1; n <= kCmdLineCount; ++n) {
    // A file with any one of these 128 keys counts as a command list.
    for (const char* key : {"CmdLine", "Check", "CmdTime", "Note"}) {
      if (ini.Has(kSection, Key(key, n))) return true;
    }
  }
  return false;
}

}  // namespace

CmdListRows LoadCmdListFile(const QString& path) {
  // No readability or key check is made here, unlike ImportCmdListFile.
  return ReadCmdListSection(IniFile::Load(path, nullptr, FileKind::CommandList));
}

bool ImportCmdListFile(const QString& path, CmdListRows* rows, QString* error, QList<int>* incompleteLines) {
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
  // The lines a read-back (or a backup) could not read whole.
  QList<int> incomplete;
  // Both sections are read and merged without duplicates, then sorted: "3,7" here and "7,12" under
  // BACKUP give 3, 7, 12. One malformed value fails the whole import before *rows is touched.
  for (const QString& section : {kSection, QStringLiteral("BACKUP")}) {
    const QString value = ini.Get(section, IncompleteLinesKey());
    QList<int> named;
    if (!ParseLineNumbers(value, &named)) {
      if (error) {
        *error = QCoreApplication::translate("CommandList",
                                             "%1/%2: \"%3\" is not a list of command line numbers (1 to 32, "
                                             "ascending, separated by \",\").")
                     .arg(section, IncompleteLinesKey(), VisibleText(value));
      }
      return false;
    }
    for (int n : named)
      if (!incomplete.contains(n)) incomplete << n;
  }
  std::sort(incomplete.begin(), incomplete.end());
  *rows = ReadCmdListSection(ini);
  if (incompleteLines) *incompleteLines = incomplete;
  return true;
}

}  // namespace dalvo
