/*
 * Entry point: it builds the converter app and returns the result of Main.
 */
#include "programs/vpsprite/app/converter_app.h"

int main(int argc, char** argv) {
  vpsprite::CConverterApp app;
  return app.Main(argc, argv);
}
