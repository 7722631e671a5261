#include "common/ansi_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace dalvo {
namespace {
std::mutex g_mu;
QString& CodePage() {
#ifdef Q_OS_WIN
  static QString name = QStringLiteral("System");
#else
  static QString name = QStringLiteral("GBK");
#endif
  return name;
}
}  // namespace

QString AnsiCodePageName() {
  std::lock_guard lock(g_mu);
  return CodePage();
}

void SetAnsiCodePageName(const QString& name) {
  std::lock_guard lock(g_mu);
  CodePage() = name;
}

namespace {

#if defined(Q_OS_WIN)
// Windows converts with its own tables: Qt has only the system code page there
// (no named ones), and its conversion to it maps characters the page lacks to
// look-alikes ("Ł" to "L") without saying so.
UINT CodePageOf(const QString& name) {
  const int number = WindowsCodePage(name);
  if (number <= 0 || !IsValidCodePage(static_cast<UINT>(number))) return CP_ACP;
  return static_cast<UINT>(number);
}

QByteArray EncodePiece(const QString& cp, QStringView piece, bool* failed) {
  *failed = false;
  if (piece.isEmpty()) return {};
  const UINT page = CodePageOf(cp);
  const auto* wide = reinterpret_cast<const wchar_t*>(piece.utf16());
  const int size = static_cast<int>(piece.size());
  // UTF-8 takes no "used default" flag; it fails on a lone surrogate instead.
  const bool utf8 = page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(page, flags, wide, size, nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
  if (length <= 0) {
    *failed = true;
    return {};
  }
  QByteArray out(length, Qt::Uninitialized);
  WideCharToMultiByte(page, flags, wide, size, out.data(), length, nullptr, utf8 ? nullptr : &usedDefault);
  *failed = usedDefault != FALSE;
  return out;
}

QString DecodeAll(const QString& cp, const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  const UINT page = CodePageOf(cp);
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(page, 0, bytes.constData(), size, nullptr, 0);
  if (length <= 0) return {};
  QString out(length, Qt::Uninitialized);
  MultiByteToWideChar(page, 0, bytes.constData(), size, reinterpret_cast<wchar_t*>(out.data()), length);
  return out;
}
#else
// GBK, the devices' code page, goes through the C library's iconv first: its
// GBK tables are some 120 KB, where Qt converts with ICU, whose converter data
// takes a megabyte of the tool's memory from the first text on (and the window
// converts one at its start). Where iconv converts, the two agree byte for
// byte; whatever iconv refuses (GBK's user-defined areas, which ICU maps to
// private-use characters; bytes that are no character) is left to Qt as
// before. Other code pages are Qt's.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

bool IsGbk(const QString& cp) { return cp.compare(QLatin1String("GBK"), Qt::CaseInsensitive) == 0; }

// The whole input converted by iconv, or nothing (false) where iconv cannot.
bool IconvAll(const char* to, const char* from, const char* data, size_t size, QByteArray* out) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out->resize(static_cast<qsizetype>(size) * 2 + 16);
  char* in = const_cast<char*>(data);
  char* o = out->data();
  size_t inLeft = size, outLeft = static_cast<size_t>(out->size());
  const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &o, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  out->resize(o - out->data());
  return ok;
}

QByteArray EncodePiece(const QString& cp, QStringView piece, bool* failed) {
  if (IsGbk(cp)) {
    QByteArray out;
    if (IconvAll("GBK", kUtf16, reinterpret_cast<const char*>(piece.utf16()),
                 static_cast<size_t>(piece.size()) * sizeof(char16_t), &out)) {
      *failed = false;
      return out;
    }
  }
  QStringEncoder enc(cp.toLatin1().constData(), QStringConverter::Flag::Stateless);
  if (!enc.isValid()) enc = QStringEncoder(QStringConverter::System);
  QByteArray out = enc.encode(piece);
  *failed = enc.hasError();
  return out;
}

QString DecodeAll(const QString& cp, const QByteArray& bytes) {
  if (IsGbk(cp)) {
    QByteArray utf16;
    if (IconvAll(kUtf16, "GBK", bytes.constData(), static_cast<size_t>(bytes.size()), &utf16))
      return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
  }
  QStringDecoder dec(cp.toLatin1().constData());
  if (!dec.isValid()) dec = QStringDecoder(QStringConverter::System);
  return dec.decode(bytes);
}
#endif

}  // namespace

int WindowsCodePage(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("system")) return 0;
  static const struct {
    const char* name;
    int page;
  } kNames[] = {{"gbk", 936},          {"gb2312", 936},       {"big5", 950},        {"shift_jis", 932},
                {"euc-kr", 949},       {"utf-8", 65001},      {"iso-8859-1", 28591}, {"latin1", 28591},
                {"us-ascii", 20127}};
  for (const auto& k : kNames) {
    if (n == QLatin1String(k.name)) return k.page;
  }
  // "windows-1252", "cp936", "ms936": the number itself.
  for (const char* prefix : {"windows-", "cp", "ms"}) {
    if (!n.startsWith(QLatin1String(prefix))) continue;
    bool ok = false;
    const int page = n.mid(static_cast<qsizetype>(qstrlen(prefix))).toInt(&ok);
    if (ok && page > 0 && page < 65536) return page;
  }
  return -1;
}

QByteArray ToAnsi(const QString& text, bool* ok) {
  const QString cp = AnsiCodePageName();
  // The whole text at once; only a text with a character the code page cannot
  // hold is converted again character by character, so that such a character
  // becomes '?' and the rest still converts.
  bool failed = false;
  {
    QByteArray whole = EncodePiece(cp, text, &failed);
    if (!failed) {
      if (ok) *ok = true;
      return whole;
    }
  }
  QByteArray out;
  bool allOk = true;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    QByteArray part = EncodePiece(cp, QStringView(text).mid(i, len), &failed);
    if (failed || part.isEmpty()) {
      out.append('?');
      allOk = false;
    } else {
      out.append(part);
    }
    i += len;
  }
  if (ok) *ok = allOk;
  return out;
}

QString FromAnsi(const QByteArray& bytes) { return DecodeAll(AnsiCodePageName(), bytes); }

}  // namespace dalvo
