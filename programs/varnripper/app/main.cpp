#include "programs/varnripper/app/VarnRipperApp.h"

int main(int argc, char** argv) {
  varnripper::CVarnRipperApp app;
  return app.Main(argc, argv);
}
