#pragma once
// Tells a screen reader a short text (a result, a connection change) without
// moving the keyboard focus. To an assistive technology the announcer is a
// notification whose name is the latest text; each text makes it show again,
// and a screen reader reads a notification out when it shows (Orca does so on
// Linux, where the platform bridge turns the show into "showing" on AT-SPI).
// It takes no room in the window.
#include <QString>
#include <QWidget>

namespace dalvo {

class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* parent);

  // Reads the text out (nothing for an empty text).
  void Announce(const QString& text);
  QString lastText() const { return text_; }

 private:
  QString text_;
};

}  // namespace dalvo
