#pragma once
// The bars of the DMX console.
#include <QScrollBar>

namespace dalvo {

// A scroll bar that takes the keyboard (Tab and a click) and whose keys give
// the classic scroll codes, the same on a vertical and a horizontal bar: Left
// and Up a line towards the minimum, Right and Down a line towards the maximum,
// Page Up and Page Down a page, Home and End the ends. They move the bar as the
// mouse does, through actionTriggered and valueChanged.
class StepScrollBar : public QScrollBar {
  Q_OBJECT
 public:
  explicit StepScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A DMX fader: a vertical scroll bar whose position runs from 0 (thumb at the
// top, full level) to 255 (thumb at the bottom, level 0), so the channel value
// is 255 - position. Mouse, wheel and keys move the position as on any scroll
// bar; to an assistive technology the fader shows and takes the level instead
// (0 at the bottom, 255 at the top, "increase" raises it; a value change
// notification makes the platform bridge read the value again from there).
// Every way ends in the same valueChanged notification.
class LevelFader : public StepScrollBar {
  Q_OBJECT
 public:
  static constexpr int kTop = 255;   // the lowest position and the highest level

  explicit LevelFader(QWidget* parent = nullptr);

  int level() const { return kTop - value(); }
  // Moves the thumb to the level's position (clamped to 0..255).
  void setLevel(int level);
};

}  // namespace dalvo
