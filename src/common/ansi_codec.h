#pragma once
// The tool's "ANSI code page": the text encoding the device family and its files
// use for multi-byte text. On Windows it is the system's code page; elsewhere it is
// GBK (code page 936), the encoding the devices' own texts are written in.
#include <QByteArray>
#include <QString>

namespace dalvo {

// Name of the code page ("GBK", "windows-1252", ... or "System").
QString AnsiCodePageName();
// Overrides the code page (tests use this to try single-byte code pages).
void SetAnsiCodePageName(const QString& name);

// The Windows code page number a name stands for: "GBK" 936, "windows-1252"
// and "cp1252" 1252, "UTF-8" 65001, ...; 0 for "System" (the system's own);
// -1 for a name it does not know. Windows converts by these numbers.
int WindowsCodePage(const QString& name);

// Converts text to the ANSI code page. Characters the code page cannot hold are
// replaced by '?'; ok (if given) is false when that happened.
QByteArray ToAnsi(const QString& text, bool* ok = nullptr);
// Converts bytes of the ANSI code page to text.
QString FromAnsi(const QByteArray& bytes);

}  // namespace dalvo
