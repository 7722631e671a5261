/*
 * Lets screen readers hear status text from an invisible widget. Announcer keeps the last text,
 * and a factory installed once makes Qt's accessibility layer describe the widget through
 * AnnouncerAccessible, a Notification whose name is that text. Announce stores the text on one
 * line, then raises NameChanged and ObjectShow so that assistive tools read it.
 */
#include "device/ui/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace dalvo {
namespace {

class AnnouncerAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(Announcer* a) : QAccessibleWidget(a, QAccessible::Notification) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const Announcer*>(object())->lastText();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* AnnouncerFactory(const QString& className, QObject* object) {
  if (object && object->isWidgetType() && className == QLatin1String(Announcer::staticMetaObject.className()))
    return new AnnouncerAccessible(static_cast<Announcer*>(object));
  return nullptr;
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  // The function-local static installs the factory once per process, however many Announcers are
  // made.
  static const bool installed = [] {
    QAccessible::installFactory(&AnnouncerFactory);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("announcer"));
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(0, 0);
}

void Announcer::Announce(const QString& text) {
  const QString oneLine = text.simplified();
  if (oneLine.isEmpty()) return;
  text_ = oneLine;
  QAccessibleEvent named(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

}  // namespace dalvo
