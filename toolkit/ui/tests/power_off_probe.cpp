// Asks the power-off gate once with this process's environment, as a program would; exit code
// 0 when it answered true, 1 when not.
#include <QCoreApplication>

#include "tests/support/sanitizer_build.h"
#include "toolkit/ui/power_off.h"

#if defined(MORVANE_ASAN_BUILD)
// Full allocation stacks: Qt's D-Bus thread leaves its thread data to the exit-time leak check
// now and then, and only a full stack through Qt (no frame pointers) names the function the
// suppression matches (tests/sanitizers/lsan.supp).
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return ShutdownWindows() ? 0 : 1;
}
