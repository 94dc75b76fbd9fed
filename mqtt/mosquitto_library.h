// libmosquitto, loaded when a broker is first asked for rather than by every start: the programs
// do not link it (nor the TLS libraries it links), and a run without --mqtt never loads it.
//
// The library is dlopen'ed by its soname, libmosquitto.so.1 (RTLD_NOW | RTLD_LOCAL: found where
// the system's loader finds libraries, its symbols kept to itself), and every function the
// publisher calls is looked up at once, so that a library without one of them fails at the
// start with its name, never at a later call. Its header still gives the types and constants.
// Loaded once per process and never unloaded; thread-safe.
#pragma once

#include <mosquitto.h>

#include <string>

namespace vantrel::mqtt {

// The functions of libmosquitto the publisher calls, each named as the library names it less
// its "mosquitto_" prefix.
struct MosquittoLibrary {
    decltype(&mosquitto_lib_init) libInit = nullptr;
    decltype(&mosquitto_new) create = nullptr;  // mosquitto_new
    decltype(&mosquitto_destroy) destroy = nullptr;
    decltype(&mosquitto_int_option) intOption = nullptr;
    decltype(&mosquitto_connect_callback_set) connectCallbackSet = nullptr;
    decltype(&mosquitto_disconnect_callback_set) disconnectCallbackSet = nullptr;
    decltype(&mosquitto_publish_callback_set) publishCallbackSet = nullptr;
    decltype(&mosquitto_reconnect_delay_set) reconnectDelaySet = nullptr;
    decltype(&mosquitto_will_set) willSet = nullptr;
    decltype(&mosquitto_username_pw_set) usernamePwSet = nullptr;
    decltype(&mosquitto_tls_set) tlsSet = nullptr;
    decltype(&mosquitto_connect_async) connectAsync = nullptr;
    decltype(&mosquitto_loop_start) loopStart = nullptr;
    decltype(&mosquitto_loop_stop) loopStop = nullptr;
    decltype(&mosquitto_disconnect) disconnect = nullptr;
    decltype(&mosquitto_publish) publish = nullptr;
    decltype(&mosquitto_strerror) strerror = nullptr;
    decltype(&mosquitto_connack_string) connackString = nullptr;
};

// The soname loaded.
inline constexpr const char* kMosquittoLibrary = "libmosquitto.so.1";

// The library with every function above and mosquitto_lib_init() called, loaded on the first
// call; null with the reason in `error` (the loader's words: the file missing, a function
// missing) when it cannot be used, on this call and every later one.
const MosquittoLibrary* LoadMosquitto(std::string& error);

}  // namespace vantrel::mqtt
