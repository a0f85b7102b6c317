#include "programs/vpsprite/app/ConverterApp.h"

int main(int argc, char** argv) {
  vpsprite::CConverterApp app;
  return app.Main(argc, argv);
}
