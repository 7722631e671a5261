// The yardstick of the start-time benchmark: a bare Qt window with one label,
// watched by the same probe as the tool's window. bare_window WxH: the label
// window that large (the tool's size, to tell the cost of the window's area
// from the cost of what is in it).
#include <QApplication>
#include <QLabel>
#include <QStringList>

#include "app/startup_probe.h"

int main(int argc, char** argv) {
  dalvo::StartupMark("main");
  QApplication app(argc, argv);
  dalvo::StartupMark("application");
  QLabel label(QStringLiteral("dalvo-config"));
  label.setWindowTitle(QStringLiteral("bare"));
  const QStringList size = app.arguments().value(1).split(u'x');
  if (size.size() == 2) label.resize(size[0].toInt(), size[1].toInt());
  dalvo::InstallStartupProbe(&label);
  label.show();
  dalvo::StartupMark("shown");
  return app.exec();
}
