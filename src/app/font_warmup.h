#pragma once
// Fontconfig's first use reads its configuration files and font caches: some
// 7 ms that Qt spends on the main thread when the window measures its first
// text. FontWarmup has that first use made on a thread of its own while Qt
// connects to the display, so the window finds fontconfig ready. Fontconfig
// keeps one configuration, set once: if Qt asks before the thread is done,
// each loads it and one of the two is kept (its own first use, as before).
// Nothing happens where Qt does not use fontconfig (Windows).
#include <thread>

namespace dalvo {

class FontWarmup {
 public:
  FontWarmup();
  ~FontWarmup();   // waits for the thread
  FontWarmup(const FontWarmup&) = delete;
  FontWarmup& operator=(const FontWarmup&) = delete;

 private:
  std::thread thread_;
};

}  // namespace dalvo
