/*
 * Entry point: runs the shell demo application and returns its exit code.
 */
#include "programs/shelldemo/shelldemo_app.h"

int main(int argc, char** argv) {
  shelldemo::CShellDemoApp app;
  return app.Main(argc, argv);
}
