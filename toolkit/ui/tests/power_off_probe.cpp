// Asks the power-off gate once with this process's environment, as a program would; exit code
// 0 when it answered true, 1 when not.
#include <QCoreApplication>

#include "toolkit/ui/power_off.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return ShutdownWindows() ? 0 : 1;
}
