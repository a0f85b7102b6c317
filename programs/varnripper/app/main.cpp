/*
 * Starts VarnRipper by running its application object with the command line.
 */
#include "programs/varnripper/app/varn_ripper_app.h"

int main(int argc, char** argv) {
  varnripper::CVarnRipperApp app;
  return app.Main(argc, argv);
}
