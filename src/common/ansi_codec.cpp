#include "common/ansi_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>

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

QByteArray ToAnsi(const QString& text, bool* ok) {
  const QString cp = AnsiCodePageName();
  auto encoder = [&cp] {
    QStringEncoder enc(cp.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) enc = QStringEncoder(QStringConverter::System);
    return enc;
  };
  // The whole text at once; only a text with a character the code page cannot
  // hold is converted again character by character, so that such a character
  // becomes '?' and the rest still converts.
  {
    QStringEncoder enc = encoder();
    QByteArray whole = enc.encode(text);
    if (!enc.hasError()) {
      if (ok) *ok = true;
      return whole;
    }
  }
  QByteArray out;
  bool allOk = true;
  QStringEncoder enc = encoder();
  for (qsizetype i = 0; i < text.size();) {
    qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    QByteArray part = enc.encode(QStringView(text).mid(i, len));
    if (enc.hasError() || part.isEmpty()) {
      out.append('?');
      allOk = false;
      enc = encoder();   // start clean after a failed character
    } else {
      out.append(part);
    }
    i += len;
  }
  if (ok) *ok = allOk;
  return out;
}

QString FromAnsi(const QByteArray& bytes) {
  const QString cp = AnsiCodePageName();
  QStringDecoder dec(cp.toLatin1().constData());
  if (!dec.isValid()) dec = QStringDecoder(QStringConverter::System);
  return dec.decode(bytes);
}

}  // namespace dalvo
