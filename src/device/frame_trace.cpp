#include "device/frame_trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <cerrno>

#include "common/atomic_file.h"
#include "device/device_link.h"

namespace dalvo {

namespace {

// "A2 1D 00" (upper-case hex, one space between bytes).
QString Hex(const uint8_t* bytes, int count) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), count).toHex(' ').toUpper());
}

QString UtcNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QString CannotWriteText(const QString& path, const QString& reason) {
  return QCoreApplication::translate("FrameTrace", "Cannot write the frame trace to %1: %2")
      .arg(QDir::toNativeSeparators(path), reason);
}

// Writes and flushes text; false when either fails, with the system's reason
// in *reason (QFile's own text for a failed flush is "Unknown error").
bool WriteFlushed(QFile& file, const QString& text, QString* reason = nullptr) {
  const QByteArray bytes = text.toUtf8();
  errno = 0;
  if (file.write(bytes) == bytes.size() && file.flush()) return true;
  const int error = errno;
  if (reason) *reason = error != 0 ? qt_error_string(error) : file.errorString();
  return false;
}

}  // namespace

std::unique_ptr<FrameTrace> FrameTrace::Open(const QString& path, QString* error, FILE* echo) {
  if (path.isEmpty() && echo != nullptr) return std::unique_ptr<FrameTrace>(new FrameTrace(path, nullptr, echo));
  // The trace grows while the tool runs, so it is written in place, not
  // replaced at the end; it goes to a regular file all the same (through a
  // link, to the file the link leads to), never to a device or a pipe.
  const SaveTarget target = ResolveSaveTarget(path);
  if (!target.ok()) {
    if (error != nullptr) *error = CannotWriteText(path, target.error);
    return nullptr;
  }
  auto file = std::make_unique<QFile>(target.path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    if (error != nullptr) *error = CannotWriteText(path, file->errorString());
    return nullptr;
  }
  // The start comment is written and flushed now: a file that opens but takes
  // nothing (a full disk) is refused like one that does not open.
  const QDateTime now = QDateTime::currentDateTime();
  const QString local = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
  QString reason;
  if (!WriteFlushed(*file, QStringLiteral("# %1 %2 frame trace, started %3 (local time)\n")
                               .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                                    local),
                    &reason)) {
    if (error != nullptr) *error = CannotWriteText(path, reason);
    return nullptr;
  }
  return std::unique_ptr<FrameTrace>(new FrameTrace(path, std::move(file), echo));
}

FrameTrace::FrameTrace(const QString& path, std::unique_ptr<QFile> file, FILE* echo)
    : path_(path), file_(std::move(file)), echo_(echo), start_(std::chrono::steady_clock::now()) {}

FrameTrace::~FrameTrace() {
  if (!file_) return;
  if (failure_.isEmpty()) WriteFlushed(*file_, QStringLiteral("# frame trace ended %1\n").arg(UtcNow()));
  file_->close();
}

QString FrameTrace::Describe(bool sent, const Report& report, int transferred, bool written) {
  const QLatin1String arrow(sent ? "->" : "<-");
  if (transferred < kReportSize) {
    return QStringLiteral("%1 short report, %2 of %3 bytes: %4")
        .arg(arrow)
        .arg(transferred)
        .arg(kReportSize)
        .arg(Hex(report.data(), std::max(transferred, 0)));
  }
  const uint8_t* frame = report.data() + 1;
  const int length = frame[1];
  // The used part; all of it up to the checksum when the length byte cannot be right.
  const int used = length > kMaxPayload ? kFrameSize - 2 : length + 2;
  QString line = QStringLiteral("%1 %2 %3 | %4")
                     .arg(arrow, QLatin1String(CommandName(frame[0])), Hex(frame, used), Hex(frame + 62, 2));
  if (!sent && !FrameChecksumOk(report)) line += QLatin1String(" (bad checksum)");
  if (sent && !written) line += QLatin1String(" (write failed)");
  return line;
}

void FrameTrace::Sent(const Report& report, bool written) { WriteLine(Describe(true, report, kReportSize, written)); }

void FrameTrace::Received(const Report& report, int transferred, bool stale) {
  WriteLine(Describe(false, report, transferred) + (stale ? QLatin1String(" (stale, dropped)") : QLatin1String()));
}

void FrameTrace::WriteLine(const QString& body) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  const QString line = QStringLiteral("%1 %2 %3\n").arg(UtcNow()).arg(ms, 10, 'f', 3).arg(body);
  if (echo_) {
    std::fputs(line.toLocal8Bit().constData(), echo_);
    std::fflush(echo_);
  }
  if (!file_ || !failure_.isEmpty()) return;
  // Flushed line by line: a crash loses at most the line being written.
  QString reason;
  if (!WriteFlushed(*file_, line, &reason)) failure_ = CannotWriteText(path_, reason);
}

QString TraceStoppedText(const QString& reason) {
  QString sentence = reason.trimmed();
  while (sentence.endsWith(u'.') || sentence.endsWith(u'。')) sentence.chop(1);
  return QCoreApplication::translate("FrameTrace", "%1. The frame trace was stopped.").arg(sentence);
}

QString TracePathFromOption(const QString& optionValue) {
  if (!optionValue.isEmpty()) return optionValue;
  return qEnvironmentVariable("DALVO_TRACE");
}

bool StartTraceFromOptions(DeviceLink& link, const QString& optionValue, QString* error) {
  const QString path = TracePathFromOption(optionValue);
  if (path.isEmpty()) return true;
  return link.StartTrace(path, error);
}

}  // namespace dalvo
