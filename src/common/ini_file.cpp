#include "common/ini_file.h"

#include <QFile>

#include "common/ansi_codec.h"
#include "common/atomic_file.h"

namespace dalvo {
namespace {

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

}  // namespace

IniFile IniFile::Load(const QString& path, bool* ok) {
  IniFile ini;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (ok) *ok = false;
    return ini;
  }
  QByteArray data = f.readAll();
  QString text;
  if (data.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(data.mid(3));
  } else {
    text = FromAnsi(data);
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A final newline does not make a line of its own.
    if (i == lines.size() - 1 && lines[i].isEmpty()) break;
    ini.lines_.push_back(lines[i]);
  }
  if (ok) *ok = true;
  return ini;
}

int IniFile::FindSection(const QString& section) const {
  const QString want = section.trimmed();
  for (size_t i = 0; i < lines_.size(); ++i) {
    const QString name = SectionName(lines_[i]);
    if (!name.isNull() && name.compare(want, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::FindKey(int sectionLine, const QString& key) const {
  const QString want = key.trimmed();
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    if (!SectionName(lines_[i]).isNull()) break;
    QString k;
    if (SplitKey(lines_[i], &k, nullptr) && k.compare(want, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

int IniFile::SectionEnd(int sectionLine) const {
  int last = sectionLine;
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
    if (!SectionName(lines_[i]).isNull()) break;
    if (!lines_[i].trimmed().isEmpty()) last = static_cast<int>(i);
  }
  return last + 1;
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
    SplitKey(lines_[static_cast<size_t>(k)], nullptr, &v);
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
      v = v.mid(1, v.size() - 2);
  }
  if (maxChars >= 0 && v.size() > maxChars) v.truncate(maxChars);
  return v;
}

void IniFile::Set(const QString& section, const QString& key, const QString& value) {
  int s = FindSection(section);
  if (s < 0) {
    lines_.push_back(QStringLiteral("[%1]").arg(section));
    lines_.push_back(key + u'=' + value);
    return;
  }
  const int k = FindKey(s, key);
  if (k >= 0) {
    QString oldKey;
    SplitKey(lines_[static_cast<size_t>(k)], &oldKey, nullptr);
    lines_[static_cast<size_t>(k)] = oldKey + u'=' + value;
    return;
  }
  const int end = SectionEnd(s);
  lines_.insert(lines_.begin() + end, key + u'=' + value);
}

QString IniFile::ToText() const {
  QString out;
  for (const auto& l : lines_) {
    out += l;
    out += QStringLiteral("\r\n");
  }
  return out;
}

bool IniFile::Save(const QString& path, QString* error) const {
  return WriteFileAtomically(path, ToAnsi(ToText()), error);
}

}  // namespace dalvo
