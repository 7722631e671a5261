/*
 * Runs fontconfig's first initialisation on a background thread at construction and joins it at
 * destruction.
 */
#include "app/font_warmup.h"

#if defined(DALVO_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace dalvo {

FontWarmup::FontWarmup() {
#if defined(DALVO_HAVE_FONTCONFIG)
  thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmup::~FontWarmup() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace dalvo
