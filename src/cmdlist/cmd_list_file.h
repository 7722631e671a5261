#pragma once
// Command list files: INI text with one section "CMD_LIST" and four keys per
// line (CmdLine%d, Check%d, CmdTime%d, Note%d), read and written with the
// private-profile rules of common/ini_file.h. A save keeps every other section
// and key of an existing file and replaces the file atomically.
#include <QList>
#include <QString>

#include "cmdlist/cmd_list.h"

namespace dalvo {

class IniFile;

// The room the list gives a value read from a file: a command text, and the
// check, interval and remark texts.
constexpr int kCmdTextMaxChars = 255;
constexpr int kCmdFieldMaxChars = 127;

// The list's section ("CMD_LIST") and its keys in an INI document: writing the
// 128 keys of the rows, reading them back as LoadCmdListFile does.
QString CmdListSection();
void WriteCmdListSection(IniFile& ini, const CmdListRows& rows);
CmdListRows ReadCmdListSection(const IniFile& ini);

// The path a save writes to: ".ini" is appended unless the file name's
// extension is exactly "ini" (list -> list.ini, list.INI -> list.INI.ini).
QString CmdListSavePath(const QString& chosenPath);

// Lines that a read-back could not read whole are named in the file beside
// their (empty) keys, so that a burn of the file does not take them for empty
// lines: CMD_LIST/IncompleteLines=5,7 (the list's own reading ignores the key;
// an empty value names none). A backup names them in BACKUP/IncompleteLines.
QString IncompleteLinesKey();
// "5,7": line numbers 1..32, ascending, separated by ","; false when the text
// is not such a list (an empty text is an empty list).
bool ParseLineNumbers(const QString& text, QList<int>* lines);
QString LineNumbersValue(const QList<int>& lines);   // {5, 7} -> "5,7"

// Writes the 128 keys of the rows into the file at path, and names the
// incomplete lines (a key naming lines left from an earlier save is emptied).
// Returns false, with a reason in *error, when the file could not be written
// (or an existing file could not be read, so its other contents would be lost);
// the file is then unchanged. The file is written in the ANSI code page, or in
// UTF-8 with a byte order mark when a value holds characters the code page
// cannot.
bool SaveCmdListFile(const QString& path, const CmdListRows& rows, QString* error = nullptr,
                     const QList<int>& incompleteLines = {});

// Reads the rows from the file at path. Missing keys, and a missing or
// unreadable file, read as empty values. Values are cut to the room the list
// gives them: 255 characters for a command, 127 for the others.
CmdListRows LoadCmdListFile(const QString& path);

// The import: like LoadCmdListFile, but a file that cannot be read, or that is
// not a command list (no section "CMD_LIST" holding any of the list's keys:
// binary data, another kind of file, a text in an encoding with no readable
// keys), is refused with a reason in *error and *rows is left as it was.
// *incompleteLines (if given) gets the lines the file names as incomplete; a
// key naming them that does not read as line numbers refuses the file.
bool ImportCmdListFile(const QString& path, CmdListRows* rows, QString* error,
                       QList<int>* incompleteLines = nullptr);

}  // namespace dalvo
