// A shared object that is no geodata module: it offers no entry.
extern "C" __attribute__((visibility("default"))) int tarvelin_not_a_module() { return 0; }
