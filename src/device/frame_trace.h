#pragma once
// A text file with one line per frame the tool sends and per report it
// receives, for finding out what went over the wire when something fails.
//
// Line format (time in UTC, then milliseconds since the trace was started):
//   2025-03-14T09:26:53.589Z      0.412 -> CMD_READ_SERIAL 22 00 | 81 C0
//   2025-03-14T09:26:53.601Z     12.107 <- CMD_READ_SERIAL+0x80 A2 1D 00 ... | 5E 0B
// The bytes before "|" are the used part of the frame (command, length,
// payload), or frame bytes 0..61 when the length byte is above 60; the two
// after it are the checksum (frame bytes 62 and 63). A received frame whose
// checksum is wrong ends in "(bad checksum)", a write that failed in
// "(write failed)". A report that was waiting before a request was sent (an
// answer that came too late for its own request) is dropped and ends in
// "(stale, dropped)". A short report is written as it came, report id first:
//   ... <- short report, 12 of 65 bytes: 00 A2 1D ...
// A read that timed out writes nothing. Lines starting with "#" are comments
// (the start and the end of the trace).
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>

#include "device/frame.h"

namespace dalvo {

class DeviceLink;

class FrameTrace {
 public:
  // Creates (or empties) the file at path and writes the start comment. When
  // the file cannot be opened, or the start comment cannot be written and
  // flushed to it (a full disk), returns null and sets *error (if given) to a
  // text for the user.
  static std::unique_ptr<FrameTrace> Open(const QString& path, QString* error);
  ~FrameTrace();   // writes the end comment and closes the file
  FrameTrace(const FrameTrace&) = delete;
  FrameTrace& operator=(const FrameTrace&) = delete;

  QString path() const { return path_; }

  // One line for a report sent (written: the write finished in time) or
  // received (transferred: bytes of the report, 1..65). Not thread safe: the
  // link serialises the calls.
  void Sent(const Report& report, bool written);
  void Received(const Report& report, int transferred, bool stale = false);

  // The part of a line after the time stamps: direction, name and bytes.
  static QString Describe(bool sent, const Report& report, int transferred, bool written = true);

  // A line could not be written: the reason for the user ("Cannot write the
  // frame trace to PATH: ..."); empty while every line was written. Once a
  // write failed nothing more is written.
  QString failure() const { return failure_; }

 private:
  FrameTrace(const QString& path, std::unique_ptr<QFile> file);
  void WriteLine(const QString& body);

  QString path_;
  std::unique_ptr<QFile> file_;
  std::chrono::steady_clock::time_point start_;
  QString failure_;
};

// What the user is told when a running trace stopped because a line could not
// be written: the reason, then that the trace was stopped.
QString TraceStoppedText(const QString& reason);

// The trace file asked for by a program option: the option's value when it is
// given, else the environment variable DALVO_TRACE (empty: no trace).
QString TracePathFromOption(const QString& optionValue);

// Starts the trace of TracePathFromOption(optionValue) on link. Returns true
// when there is nothing to start or the trace runs; false with *error set when
// the file cannot be written.
bool StartTraceFromOptions(DeviceLink& link, const QString& optionValue, QString* error);

}  // namespace dalvo
