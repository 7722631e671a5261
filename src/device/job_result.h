#pragma once
// How a job with the device ended, as a value: the window shows its text, the
// command line maps its kind to an exit code and a reason.
#include <QString>
#include <cstdint>

namespace dalvo {

struct JobResult {
  enum class Kind : uint8_t {
    None,         // the job has not ended (or never ran)
    Succeeded,
    Refused,      // the device answered with a status that refuses (deviceStatus)
    NoAnswer,     // no answer, a damaged one, or none within the limits
    Unconfirmed,  // the device ended without a valid verdict on the outcome
    Stopped,      // a reset, the worker's stop or the device's removal ended it
  };
  Kind kind = Kind::None;
  int deviceStatus = -1;   // the status byte that decided, -1 for none
  QString text;            // what the window shows for this ending

  bool succeeded() const { return kind == Kind::Succeeded; }
};

}  // namespace dalvo
