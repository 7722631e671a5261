#pragma once
// Every wait of the tool (the device pacing pauses of the jobs and the short waits
// of the window's handlers) goes through one Pacing object. The program keeps the
// real timing (scale 1.0); tests run the same jobs with shorter waits, or with
// none at all (scale 0: for jobs run many times on an in-process device, whose
// answers are there at once; not for a running worker's idle loop). A pause ends
// early when Interrupt() is called (the worker's stop), and Pause reports that.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dalvo {

class Pacing {
 public:
  explicit Pacing(double scale = 1.0) : scale_(scale) {}

  // Waits ms milliseconds (scaled). Returns false when interrupted.
  bool Pause(int ms);
  // Scaled duration of ms milliseconds, for timeouts handed to the transport.
  int Scaled(int ms) const;

  void Interrupt();        // wakes every pause, now and later
  bool interrupted() const { return interrupted_.load(); }

  double scale() const { return scale_.load(); }
  void setScale(double s) { scale_.store(s); }

 private:
  std::atomic<double> scale_;
  std::atomic<bool> interrupted_{false};
  std::mutex mu_;
  std::condition_variable cv_;
};

}  // namespace dalvo
