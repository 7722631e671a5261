#pragma once
// The main window's status line, at the bottom whatever the scroll position:
// it repeats the latest text of the status field 1000 with the time it came,
// green for a success and red for a failure; beside it a note (e.g. lines
// that will not fire) and, while a long job runs, its progress and a Cancel
// button (Escape does the same). Each new status text, and each change of the
// device information field (the device found, unplugged, back), is read out
// to a screen reader without moving the focus.
#include <QStatusBar>
#include <QString>
#include <functional>

#include "device/ui/status_line_view.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace dalvo {

class Announcer;

class StatusLine : public QStatusBar, public StatusLineView {
  Q_OBJECT

 public:
  enum class Kind { Info, Success, Failure };
  // Watches `field` (the status field) and shows each of its texts; the
  // texts of `deviceField` (the device information) are read out as they change.
  StatusLine(QPlainTextEdit* field, QWidget* window, QPlainTextEdit* deviceField = nullptr);

  // Whether a status text tells of a success, a failure, or neither.
  static Kind KindOf(const QString& text);

  // The text shown (time and status), and the kind of the latest status.
  QString shownText() const;
  Kind kind() const { return kind_; }
  QString note() const;
  bool jobRunning() const;

  void BeginJob(const QString& what, int maximum, std::function<void()> cancel) override;
  void JobStep(int position, const QString& where) override;
  void EndJob() override;
  void SetNote(const QString& note) override;
  void Announce(const QString& text) override;
  Announcer* announcer() const { return announcer_; }

 public slots:
  void Cancel();

 private:
  void ShowStatus(const QString& text);

  QPlainTextEdit* field_;
  QLabel* text_;
  QLabel* note_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  QShortcut* escape_;
  Announcer* announcer_;
  QString what_;
  std::function<void()> onCancel_;
  Kind kind_ = Kind::Info;
};

}  // namespace dalvo
