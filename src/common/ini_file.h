#pragma once
// INI files with the rules of the Windows private-profile functions:
// section and key names match ignoring case, values are trimmed and lose one
// pair of enclosing quotes when read, and a save keeps every other section and
// key of the file. Saving replaces the file atomically (temporary file, then
// rename), so a failed save never leaves a half-written file behind.
#include <QString>
#include <QStringList>
#include <vector>

namespace dalvo {

class IniFile {
 public:
  // Reads the file (decoded with the tool's ANSI code page, or UTF-8 when it
  // starts with a UTF-8 byte order mark). A missing or unreadable file gives
  // an empty document; ok (if given) tells whether the file could be read.
  static IniFile Load(const QString& path, bool* ok = nullptr);

  // Value of key in section, private-profile style: trimmed, one pair of
  // enclosing quotes removed, cut to maxChars characters. Missing: def.
  QString Get(const QString& section, const QString& key, const QString& def = QString(),
              int maxChars = -1) const;
  bool Has(const QString& section, const QString& key) const;

  // Sets key in section, creating the section (at the end) and the key (at the
  // end of its section) when missing. An existing key keeps its place and the
  // spelling of its name.
  void Set(const QString& section, const QString& key, const QString& value);

  // Writes the whole document to path atomically in the tool's ANSI code page.
  // Returns false (and leaves the old file untouched) when it cannot.
  bool Save(const QString& path, QString* error = nullptr) const;

  QString ToText() const;

 private:
  struct Line {
    QString text;     // the raw line as read (or as built by Set)
  };
  std::vector<QString> lines_;
  int FindSection(const QString& section) const;  // index of the "[...]" line or -1
  int FindKey(int sectionLine, const QString& key) const;
  int SectionEnd(int sectionLine) const;  // index after its last non-empty line
};

}  // namespace dalvo
