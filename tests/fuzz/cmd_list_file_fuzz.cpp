// List file import: any file loads into at most the room of the list, a list
// saved from what was loaded loads back the same, and the import either takes
// exactly what the load reads or refuses the file and leaves the rows alone.
#include "cmdlist/cmd_list_file.h"
#include "fuzz_support.h"

using namespace dalvo;

namespace {

// A value that the private-profile reading gives back unchanged after a save:
// no blanks at its ends (reading trims) and no pair of enclosing quotes
// (reading removes one).
bool ReadsBackUnchanged(const QString& v) {
  if (v != v.trimmed()) return false;
  return !(v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::ScratchPath("list.ini");
  const QString savedPath = fuzz::ScratchPath("saved.ini");
  fuzz::WriteBytes(path, data, size);
  const CmdListRows rows = LoadCmdListFile(path);

  CmdListRows imported;
  imported[0].remark = QStringLiteral("kept");
  const CmdListRows before = imported;
  QString why;
  if (ImportCmdListFile(path, &imported, &why)) {
    FUZZ_CHECK(imported == rows);
  } else {
    FUZZ_CHECK(imported == before && !why.isEmpty());
  }

  bool stable = true;
  for (const CmdListRow& row : rows) {
    FUZZ_CHECK(row.command.size() <= 255 && row.time.size() <= 127 && row.remark.size() <= 127);
    for (const QString* v : {&row.command, &row.time, &row.remark}) stable = stable && ReadsBackUnchanged(*v);
  }

  QFile::remove(savedPath);
  QString error;
  FUZZ_CHECK(SaveCmdListFile(savedPath, rows, &error));
  if (stable) FUZZ_CHECK(LoadCmdListFile(savedPath) == rows);
  return 0;
}
