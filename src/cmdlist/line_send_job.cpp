/*
 * Splits a command text into byte commands and sends them out of the serial port from the device
 * worker. CommandsOfText turns ';'-separated hex into commands, each checked against the one-frame
 * limit. SetLine stores the line under mu_ from the window side. Run copies that line, sends each
 * command framed by UartSendPayload with the interval between commands, and records how many went
 * out and whether all did. lastSent and lastComplete read those results back under the same mutex.
 */
#include "cmdlist/line_send_job.h"

#include <QCoreApplication>

#include "cmdlist/hex_text.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"

namespace dalvo {
namespace {

class LineSend {
  Q_DECLARE_TR_FUNCTIONS(LineSend)
};

}  // namespace

std::vector<CommandBytes> CommandsOfText(const QString& text, QString* error) {
  std::vector<CommandBytes> commands;
  // One bad part drops the whole text: a parse failure or an over-long part returns an empty list
  // with *error set.
  for (const QString& part : text.split(u';')) {
    ByteList list;
    const HexOutcome read = ParseHexBytes(part, list);
    if (!read.ok()) {
      if (error) *error = read.message;
      return {};
    }
    // A part that holds no bytes (as between ";;") is skipped, not sent as an empty frame.
    if (read.total == 0) continue;
    if (read.total > kMostUartSendBytes) {
      if (error)
        *error = LineSend::tr("A command of %1 bytes cannot be sent: one send carries at most %2 bytes.")
                     .arg(read.total)
                     .arg(kMostUartSendBytes);
      return {};
    }
    // Only the first read.total bytes of the parsed list make up the command.
    commands.emplace_back(list.bytes.begin(), list.bytes.begin() + read.total);
  }
  // On success *error is cleared, so a caller can test error->isEmpty() to tell failure from an
  // empty result.
  if (error) error->clear();
  return commands;
}

std::vector<uint8_t> UartSendPayload(const CommandBytes& command) {
  std::vector<uint8_t> payload;
  payload.reserve(command.size() + 1);
  // The count byte comes first; commands are at most 59 bytes, so the count fits one byte. For
  // example, 55 AA 01 becomes 03 55 AA 01.
  payload.push_back(static_cast<uint8_t>(command.size()));
  payload.insert(payload.end(), command.begin(), command.end());
  return payload;
}

LineSendJob::LineSendJob(DeviceLink& link, DeviceWorker& worker, Status status)
    : link_(link), worker_(worker), status_(std::move(status)) {}

void LineSendJob::SetLine(LineToSend line) {
  std::lock_guard lock(mu_);
  line_ = std::move(line);
}

int LineSendJob::Run() {
  // The line is copied under the lock, so SetLine can replace line_ while this run is still
  // sending.
  LineToSend line;
  {
    std::lock_guard lock(mu_);
    line = line_;
  }
  int sent = 0;
  for (const CommandBytes& command : line.commands) {
    // The pause comes only between commands: 3 commands at 10 ms give two pauses. A pause that
    // returns false ends the run early.
    if (sent > 0 && line.intervalMs > 0 && !worker_.PauseWhile(kRunSendLine, line.intervalMs)) break;
    if (!worker_.JobMayContinue(kRunSendLine)) break;
    // Repeats the limit CommandsOfText enforces, for lines set without going through it; an empty
    // or over-long command stops the run.
    if (command.empty() || static_cast<int>(command.size()) > kMostUartSendBytes) break;
    link_.Send(CMD_UART_SEND, UartSendPayload(command));
    ++sent;
  }
  // Complete needs every command sent and the device still open. If 3 of 3 were sent but the
  // device has gone, the stopped text is reported.
  const bool complete = sent == static_cast<int>(line.commands.size()) && link_.deviceOpen();
  {
    std::lock_guard lock(mu_);
    sent_ = sent;
    complete_ = complete;
  }
  if (status_) status_(complete ? SentText(line) : StoppedText(sent, static_cast<int>(line.commands.size())));
  return DeviceWorker::kPauseDefault;
}

int LineSendJob::lastSent() const {
  std::lock_guard lock(mu_);
  return sent_;
}

bool LineSendJob::lastComplete() const {
  std::lock_guard lock(mu_);
  return complete_;
}

QString LineSendJob::SentText(const LineToSend& line) {
  QStringList hex;
  for (const CommandBytes& c : line.commands) hex << FormatHexBytes(c.data(), static_cast<int>(c.size())).trimmed();
  const QString bytes = hex.join(QStringLiteral(" ; "));
  QString text = line.line > 0 ? LineSend::tr("Line %1 sent out of the serial port: %2").arg(line.line).arg(bytes)
                               : LineSend::tr("Sent out of the serial port: %1").arg(bytes);
  if (line.commands.size() > 1) text += LineSend::tr(" (%1 ms between the commands)").arg(line.intervalMs);
  return text;
}

QString LineSendJob::StoppedText(int sent, int total) {
  return LineSend::tr("Sending stopped after %1 of %2 commands: the device left or the job was cancelled.")
      .arg(sent)
      .arg(total);
}

}  // namespace dalvo
