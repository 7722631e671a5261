/*
 * Waits run on a condition variable that Interrupt wakes, and the flag is stored under the same
 * mutex, so no pause misses it.
 */
#include "common/pacing.h"

#include <cmath>

namespace dalvo {

int Pacing::Scaled(int ms) const {
  const double scale = scale_.load();
  if (ms <= 0 || scale <= 0) return 0;
  double v = ms * scale;
  int r = static_cast<int>(std::lround(v));
  // 3 ms at scale 0.1 rounds to 0 but is still waited as 1 ms.
  return r < 1 ? 1 : r;
}

bool Pacing::Pause(int ms) {
  const int scaled = Scaled(ms);
  std::unique_lock lock(mu_);
  if (scaled <= 0) return !interrupted_.load();
  return !cv_.wait_for(lock, std::chrono::milliseconds(scaled), [this] { return interrupted_.load(); });
}

void Pacing::Interrupt() {
  {
    std::lock_guard lock(mu_);
    interrupted_.store(true);
  }
  cv_.notify_all();
}

}  // namespace dalvo
