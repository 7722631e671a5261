#pragma once
// The bottom line of the main window as the subsystems see it: the progress of
// a long job with its Cancel button, and a note beside the latest status text.
// The line itself repeats every status text of field 1000 on its own.
#include <QString>
#include <functional>

namespace dalvo {

class StatusLineView {
 public:
  virtual ~StatusLineView() = default;
  // A long job begins: its progress runs from 0 to maximum; the Cancel button
  // (and Escape) calls cancel. One job at a time: a new one replaces the last.
  virtual void BeginJob(const QString& what, int maximum, std::function<void()> cancel) = 0;
  // Where the job is: its position and a text such as "line 5 of 32".
  virtual void JobStep(int position, const QString& where) = 0;
  // The job has ended (its result comes as a status text).
  virtual void EndJob() = 0;
  // A note beside the latest status text; empty removes it.
  virtual void SetNote(const QString& note) = 0;
  // Reads a short text out to a screen reader, the focus staying where it is
  // (the status texts and the device's comings and goings are read out already).
  virtual void Announce(const QString& text) = 0;
};

}  // namespace dalvo
