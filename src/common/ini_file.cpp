#include "common/ini_file.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "common/ansi_codec.h"
#include "common/atomic_file.h"

namespace dalvo {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

// "[name]" -> name (trimmed), or a null string when the line is no section header.
QString SectionName(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(u'[')) return QString();
  const qsizetype close = t.indexOf(u']');
  if (close < 0) return QString();
  return t.mid(1, close - 1).trimmed();
}

bool SplitKey(const QString& line, QString* key, QString* value) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0) return false;
  const QString k = line.left(eq).trimmed();
  if (k.isEmpty() || k.startsWith(u';')) return false;
  if (key) *key = k;
  if (value) *value = line.mid(eq + 1);
  return true;
}

QString Fold(const QString& name) { return name.trimmed().toCaseFolded(); }

}  // namespace

IniFile IniFile::Load(const QString& path, bool* ok, FileKind kind, QString* error) {
  IniFile ini;
  if (!ReadBoundedFile(path, kind, &ini.data_, error)) {
    if (ok) *ok = false;
    return ini;
  }
  const QByteArray& data = ini.data_;
  if (ok) *ok = true;

  if (data.startsWith(kUtf16LeBom) || data.startsWith(kUtf16BeBom)) {
    // Two bytes a character: split the decoded text (UTF-16 keeps every character).
    const bool le = data.startsWith(kUtf16LeBom);
    ini.encoding_ = le ? Encoding::Utf16LeBom : Encoding::Utf16BeBom;
    QStringDecoder dec(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = dec.decode(QByteArrayView(data).sliced(2));
    qsizetype start = 0;
    while (start < text.size()) {
      qsizetype i = start;
      while (i < text.size() && text[i] != u'\n' && text[i] != u'\r') ++i;
      Line line;
      line.text = text.mid(start, i - start);
      line.hasText = true;
      if (i < text.size()) {
        const bool crlf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        line.end = crlf ? "\r\n" : text[i] == u'\n' ? "\n" : "\r";
        i += crlf ? 2 : 1;
      }
      ini.lines_.push_back(std::move(line));
      start = i;
    }
    return ini;
  }

  // 8-bit encodings: the line ends are single bytes that never occur inside a
  // multi-byte character of the code page or of UTF-8, so the bytes are split
  // as they are and each line decoded only when it is looked at.
  qsizetype start = 0;
  if (data.startsWith(kUtf8Bom)) {
    ini.encoding_ = Encoding::Utf8Bom;
    start = kUtf8Bom.size();
  }
  ini.lines_.reserve(static_cast<size_t>(data.count('\n') + 1));
  const char* p = data.constData();
  const qsizetype n = data.size();
  while (start < n) {
    qsizetype i = start;
    while (i < n && p[i] != '\n' && p[i] != '\r') ++i;
    Line line;
    line.offset = start;
    line.length = i - start;
    if (i < n) {
      const bool crlf = p[i] == '\r' && i + 1 < n && p[i + 1] == '\n';
      line.end = crlf ? "\r\n" : p[i] == '\n' ? "\n" : "\r";
      i += crlf ? 2 : 1;
    }
    ini.lines_.push_back(std::move(line));
    start = i;
  }
  return ini;
}

QString IniFile::Decode(QByteArrayView bytes) const {
  // Plain ASCII reads the same in every 8-bit encoding used here.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes);
  if (encoding_ == Encoding::Utf8Bom) return QString::fromUtf8(bytes);
  return FromAnsi(bytes.toByteArray());
}

QString IniFile::TextOf(const Line& line) const {
  if (line.hasText) return line.text;
  return Decode(Raw(line));
}

QByteArray IniFile::Encode(const QString& text) const {
  switch (encoding_) {
    case Encoding::Utf8Bom: return text.toUtf8();
    case Encoding::Utf16LeBom: return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Encoding::Utf16BeBom: return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case Encoding::Ansi: break;
  }
  return ToAnsi(text);
}

void IniFile::BuildIndex() const {
  if (indexed_) return;
  sections_.clear();
  keys_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    // Only possible headers are decoded: '[' is the same byte in every encoding
    // read here, and never part of a wider character. (Whatever comes before
    // it is judged on the decoded text, as everywhere else: a header is the
    // same line for the index, the key look-up and the duplicate check.)
    if (!l.hasText && !Raw(l).contains('[')) continue;
    const QString name = SectionName(TextOf(l));
    if (name.isNull()) continue;
    const QString folded = Fold(name);
    if (!sections_.contains(folded)) sections_.insert(folded, static_cast<int>(i));   // a repeated header: the first counts
  }
  indexed_ = true;
}

const QHash<QString, int>& IniFile::KeysOf(int sectionLine) const {
  auto it = keys_.find(sectionLine);
  if (it != keys_.end()) return *it;
  QHash<QString, int>& keys = keys_[sectionLine];
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    QString text;
    if (l.hasText) {
      text = l.text;
    } else {
      // Only the name before '=' is decoded ('=' is one byte in every encoding here).
      const QByteArrayView raw = Raw(l);
      const qsizetype eq = raw.indexOf('=');
      const qsizetype open = raw.indexOf('[');
      if (eq < 0 && open < 0) continue;
      text = Decode(open >= 0 && (eq < 0 || open < eq) ? raw : raw.first(eq + 1));
    }
    if (!SectionName(text).isNull()) break;
    QString key;
    if (SplitKey(text, &key, nullptr)) {
      const QString folded = Fold(key);
      if (!keys.contains(folded)) keys.insert(folded, static_cast<int>(i));
    }
  }
  return keys;
}

int IniFile::FindSection(const QString& section) const {
  BuildIndex();
  // The first header of that name (a later repeat of it is not searched, as
  // the private-profile functions do).
  return sections_.value(Fold(section), -1);
}

int IniFile::FindKey(int sectionLine, const QString& key) const {
  return KeysOf(sectionLine).value(Fold(key), -1);
}

int IniFile::SectionEnd(int sectionLine) const {
  int last = sectionLine;
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    const QString text = TextOf(lines_[i]);
    if (!SectionName(text).isNull()) break;
    if (!text.trimmed().isEmpty()) last = static_cast<int>(i);
  }
  return last + 1;
}

std::optional<IniFile::Duplicate> IniFile::FindDuplicate() const {
  QHash<QString, int> sections;   // folded name -> line of its header
  QHash<QString, int> keys;       // of the current section: folded name -> line
  QString section;                // the current section as written (null before the first)
  for (size_t i = 0; i < lines_.size(); ++i) {
    const QString text = TextOf(lines_[i]);
    const int lineNo = static_cast<int>(i) + 1;
    const QString name = SectionName(text);
    if (!name.isNull()) {
      const QString folded = Fold(name);
      if (sections.contains(folded)) return Duplicate{name, QString(), sections.value(folded), lineNo};
      sections.insert(folded, lineNo);
      section = name;
      keys.clear();
      continue;
    }
    QString key;
    if (section.isNull() || !SplitKey(text, &key, nullptr)) continue;   // keys before any section are never read
    const QString folded = Fold(key);
    if (keys.contains(folded)) return Duplicate{section, key, keys.value(folded), lineNo};
    keys.insert(folded, lineNo);
  }
  return std::nullopt;
}

bool IniFile::Has(const QString& section, const QString& key) const {
  const int s = FindSection(section);
  return s >= 0 && FindKey(s, key) >= 0;
}

QString IniFile::Get(const QString& section, const QString& key, const QString& def,
                     int maxChars) const {
  const int s = FindSection(section);
  const int k = s < 0 ? -1 : FindKey(s, key);
  QString v = def;
  if (k >= 0) {
    SplitKey(TextOf(lines_[static_cast<size_t>(k)]), nullptr, &v);
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
      v = v.mid(1, v.size() - 2);
  }
  if (maxChars >= 0 && v.size() > maxChars) {
    // Never keep half of a character outside the basic plane (a lone surrogate
    // is written back as a replacement character).
    qsizetype cut = maxChars;
    if (cut > 0 && v[cut - 1].isHighSurrogate() && v[cut].isLowSurrogate()) --cut;
    v.truncate(cut);
  }
  return v;
}

void IniFile::Insert(int at, const QString& text) {
  // The line before it gets a line end if it had none (the file's last line).
  if (at > 0 && *lines_[static_cast<size_t>(at - 1)].end == '\0') lines_[static_cast<size_t>(at - 1)].end = "\r\n";
  Line line;
  line.text = text;
  line.hasText = true;
  line.changed = true;
  line.end = "\r\n";
  lines_.insert(lines_.begin() + at, std::move(line));
  // The index follows the lines that moved down, so a save that adds many keys
  // does not read the file again for each.
  if (!indexed_) return;
  for (int& v : sections_) {
    if (v >= at) ++v;
  }
  QHash<int, QHash<QString, int>> moved;
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    for (int& v : *it) {
      if (v >= at) ++v;
    }
    moved.insert(it.key() >= at ? it.key() + 1 : it.key(), std::move(*it));
  }
  keys_ = std::move(moved);
}

void IniFile::Set(const QString& section, const QString& key, const QString& value) {
  const int s = FindSection(section);
  if (s < 0) {
    const int header = static_cast<int>(lines_.size());
    Insert(header, QStringLiteral("[%1]").arg(section));
    Insert(header + 1, key + u'=' + value);
    sections_.insert(Fold(section), header);
    keys_[header].insert(Fold(key), header + 1);
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    Line& line = lines_[static_cast<size_t>(k)];
    QString oldKey;
    SplitKey(TextOf(line), &oldKey, nullptr);
    line.text = oldKey + u'=' + value;
    line.hasText = true;
    line.changed = true;
    return;
  }
  const int at = SectionEnd(s);
  Insert(at, key + u'=' + value);
  keys_[s].insert(Fold(key), at);   // s is above the new line: it did not move
}

bool IniFile::SetInFile(const QString& path, const QString& section, const QString& key, const QString& value,
                        FileKind kind, QString* error) {
  // A target that is no file is refused before anything is read from it.
  if (!CanSaveTo(path, error)) return false;
  bool ok = true;
  IniFile ini;
  if (QFileInfo::exists(path)) ini = Load(path, &ok, kind, error);
  if (!ok) return false;
  ini.Set(section, key, value);
  return ini.Save(path, error);
}

QString IniFile::ToText() const {
  QString out;
  for (const auto& l : lines_) {
    out += TextOf(l);
    out += QStringLiteral("\r\n");
  }
  return out;
}

bool IniFile::Save(const QString& path, QString* error) const {
  QByteArray out;
  switch (encoding_) {
    case Encoding::Ansi: break;
    case Encoding::Utf8Bom: out = kUtf8Bom; break;
    case Encoding::Utf16LeBom: out = kUtf16LeBom; break;
    case Encoding::Utf16BeBom: out = kUtf16BeBom; break;
  }
  const bool wide = encoding_ == Encoding::Utf16LeBom || encoding_ == Encoding::Utf16BeBom;
  if (wide) {
    QString text;
    for (const auto& l : lines_) text += TextOf(l) + QLatin1String(l.end);
    out += Encode(text);
  } else {
    out.reserve(out.size() + data_.size() + 64);
    for (const auto& l : lines_) {
      if (l.changed) out += Encode(l.text);
      else out += Raw(l);
      out += l.end;
    }
  }
  return WriteFileAtomically(path, out, error);
}

}  // namespace dalvo
