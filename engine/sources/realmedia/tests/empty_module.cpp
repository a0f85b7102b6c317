// A library in the engine module's place that has neither entry point.
extern "C" __attribute__((visibility("default"))) int NotAnEngine() { return 0; }
