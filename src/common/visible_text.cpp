/*
 * Copies text one UTF-16 unit at a time, replacing each control, format or separator character
 * with a backslash escape and keeping every other unit.
 */
#include "common/visible_text.h"

namespace dalvo {

QString VisibleText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const QChar::Category category = c.category();
    const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                        category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
    if (!hidden) {
      out += c;
    } else if (c == u'\r') {
      out += QLatin1String("\\r");
    } else if (c == u'\n') {
      out += QLatin1String("\\n");
    } else if (c == u'\t') {
      out += QLatin1String("\\t");
    } else {
      const bool byte = c.unicode() < 0x100;
      out += (byte ? QLatin1String("\\x") : QLatin1String("\\u")) +
             QString::number(c.unicode(), 16).toUpper().rightJustified(byte ? 2 : 4, u'0');
    }
  }
  return out;
}

}  // namespace dalvo
