#pragma once
// Text that came from outside the program (a device's strings, values, names
// and paths read from files) shown in a message: control and format
// characters, and line or paragraph separators, are written as visible escapes
// (\r, \n, \t, \x1B, \u200E) so that such text can neither act on a terminal
// nor cut or reshape the message around it.
#include <QString>

namespace dalvo {

QString VisibleText(const QString& text);

}  // namespace dalvo
