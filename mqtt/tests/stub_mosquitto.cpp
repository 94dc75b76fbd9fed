// A stand-in libmosquitto.so.1 for the tests of a client library that cannot be used: found
// first on LD_LIBRARY_PATH, it has mosquitto_lib_init() and none of the other functions the
// publisher calls, so that loading it fails at the first one missing.
extern "C" int mosquitto_lib_init() {
    return 0;
}
