// ThreadSanitizer's defaults for every test program of a thread-sanitizer
// build (TSAN_OPTIONS from the environment come on top). Qt is not built with
// ThreadSanitizer: accesses made inside uninstrumented libraries are left out
// (the teardown of QtTest's watchdog thread would be reported as a race), our
// own code is checked in full. The tests that start the emulated device's
// program fork while other threads run.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1:die_after_fork=0"; }
