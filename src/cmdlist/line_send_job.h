#pragma once
// "Send this line now": a line's commands go out of the converter's serial
// port at once, each in one CMD_UART_SEND frame (as the test window's debug
// sender sends its bytes), with the line's interval between them. The job runs
// on the device worker (run state 14) and returns it to idle.
#include <QString>
#include <functional>
#include <mutex>
#include <vector>

#include "cmdlist/command_builder.h"

namespace dalvo {

class DeviceLink;
class DeviceWorker;

// Most bytes one CMD_UART_SEND frame carries (its count byte and 59 bytes).
constexpr int kMostUartSendBytes = 59;

struct LineToSend {
  int line = 0;                        // 1..32; 0: commands that belong to no line
  std::vector<CommandBytes> commands;  // in the order they are sent
  int intervalMs = 0;                  // pause between two commands
};

// The commands of a command text ("55 AA 01;55 AA 02"), each of 1 to 59
// bytes; empty commands (";;") are left out. *error says why a text cannot be
// sent (an illegal character, a command too long for one frame).
std::vector<CommandBytes> CommandsOfText(const QString& text, QString* error);

// The CMD_UART_SEND payload of a command: its count byte, then its bytes.
std::vector<uint8_t> UartSendPayload(const CommandBytes& command);

class LineSendJob {
 public:
  using Status = std::function<void(const QString&)>;   // worker thread
  LineSendJob(DeviceLink& link, DeviceWorker& worker, Status status);

  // What the next run sends; set before the run state is set.
  void SetLine(LineToSend line);

  // The job of run state 14: sends the commands with the interval between
  // them; a reset (the run state changed), the device leaving or the worker
  // stopping ends it early. Reports what was sent. Returns the worker's pause.
  int Run();
  // Commands the last run sent, and whether it sent them all.
  int lastSent() const;
  bool lastComplete() const;

  static QString SentText(const LineToSend& line);
  static QString StoppedText(int sent, int total);

 private:
  DeviceLink& link_;
  DeviceWorker& worker_;
  Status status_;
  mutable std::mutex mu_;
  LineToSend line_;
  int sent_ = 0;
  bool complete_ = false;
};

}  // namespace dalvo
