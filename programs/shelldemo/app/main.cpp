#include "programs/shelldemo/app/ShellDemoApp.h"

int main(int argc, char** argv) {
  shelldemo::CShellDemoApp app;
  return app.Main(argc, argv);
}
