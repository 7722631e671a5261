#pragma once
// INI files with the rules of the Windows private-profile functions:
// section and key names match ignoring case, values are trimmed and lose one
// pair of enclosing quotes when read, and a save keeps every other section and
// key of the file. Saving replaces the file atomically (temporary file, then
// rename), so a failed save never leaves a half-written file behind.
//
// The file's own bytes are kept: a save writes every line it did not change
// exactly as it was read (also bytes the code page cannot decode, and the line
// ends), and the file keeps the encoding it came in: the tool's ANSI code page,
// or UTF-8 or UTF-16 with a byte order mark. Look-ups go through an index of
// the sections and keys, so large files are read and saved in linear time.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "common/bounded_file.h"

namespace dalvo {

class IniFile {
 public:
  enum class Encoding { Ansi, Utf8Bom, Utf16LeBom, Utf16BeBom };

  // Reads the file, a regular file of at most MaxFileSize(kind) bytes
  // (common/bounded_file.h). A missing, unreadable or refused file gives an
  // empty document; ok (if given) tells whether the file was read, error why
  // not (naming the file).
  static IniFile Load(const QString& path, bool* ok = nullptr, FileKind kind = FileKind::Settings,
                      QString* error = nullptr);

  // Value of key in section, private-profile style: trimmed, one pair of
  // enclosing quotes removed, cut to maxChars UTF-16 units (one fewer where the
  // cut would split a surrogate pair). Missing: def.
  QString Get(const QString& section, const QString& key, const QString& def = QString(),
              int maxChars = -1) const;
  bool Has(const QString& section, const QString& key) const;

  // Sets key in section, creating the section (at the end) and the key (at the
  // end of its section) when missing. An existing key keeps its place and the
  // spelling of its name.
  void Set(const QString& section, const QString& key, const QString& value);

  Encoding encoding() const { return encoding_; }

  // A section header that repeats an earlier one, or a key that repeats one of
  // its section (names compared as Get compares them). Reading keeps the
  // private-profile rule (the first one counts); a file checked as a whole
  // refuses such a file instead, since the later value would be lost unseen.
  struct Duplicate {
    QString section;      // as the repeat writes it
    QString key;          // empty for a repeated section header
    int firstLine = 0;    // line numbers from 1
    int repeatLine = 0;
  };
  // The first repeat in the file, if any.
  std::optional<Duplicate> FindDuplicate() const;

  // Sets one key in the file at path and saves it, keeping the rest of the
  // file. A file that exists but cannot be read (or is refused, see Load) is
  // left as it is and false returned: saving would replace what it holds.
  static bool SetInFile(const QString& path, const QString& section, const QString& key, const QString& value,
                        FileKind kind = FileKind::Settings, QString* error = nullptr);

  // Writes the whole document to path atomically, in the encoding it came in.
  // Returns false (and leaves the old file untouched) when it cannot.
  bool Save(const QString& path, QString* error = nullptr) const;

  // The document as text, every line ended by "\r\n".
  QString ToText() const;

 private:
  struct Line {
    qsizetype offset = 0;  // the line's bytes as read (8-bit encodings): where in data_,
    qsizetype length = 0;  // and how many, without its end
    QString text;          // decoded text: for UTF-16 files and changed or new lines
    bool hasText = false;  // text is set (else it is decoded from raw when needed)
    bool changed = false;  // written from text at the next save
    const char* end = "";  // its line end as read: "\r\n", "\n", "\r" or "" (last line)
  };
  QByteArrayView Raw(const Line& line) const { return QByteArrayView(data_).sliced(line.offset, line.length); }
  QString TextOf(const Line& line) const;
  QString Decode(QByteArrayView bytes) const;
  QByteArray Encode(const QString& text) const;
  void BuildIndex() const;
  const QHash<QString, int>& KeysOf(int sectionLine) const;
  int FindSection(const QString& section) const;   // index of the "[...]" line or -1
  int FindKey(int sectionLine, const QString& key) const;
  int SectionEnd(int sectionLine) const;           // index after its last non-empty line
  void Insert(int at, const QString& text);

  Encoding encoding_ = Encoding::Ansi;
  QByteArray data_;   // the file as read
  std::vector<Line> lines_;
  // Index: folded section name -> its first header line (built on the first
  // look-up); per section header line, folded key name -> its first line
  // (built on the first look-up in that section).
  mutable bool indexed_ = false;
  mutable QHash<QString, int> sections_;
  mutable QHash<int, QHash<QString, int>> keys_;
};

}  // namespace dalvo
