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
  QByteArray out;
  bool allOk = true;
  // Convert character by character so that one character the code page cannot
  // hold becomes '?' and the rest still converts.
  for (qsizetype i = 0; i < text.size();) {
    qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    QStringEncoder enc(cp.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) enc = QStringEncoder(QStringConverter::System);
    QByteArray part = enc.encode(text.mid(i, len));
    if (enc.hasError() || part.isEmpty()) {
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

QString FromAnsi(const QByteArray& bytes) {
  const QString cp = AnsiCodePageName();
  QStringDecoder dec(cp.toLatin1().constData());
  if (!dec.isValid()) dec = QStringDecoder(QStringConverter::System);
  return dec.decode(bytes);
}

}  // namespace dalvo
