/*
 * Binds libmosquitto's functions at run time and keeps the outcome for the life of the process.
 * LoadMosquitto runs Load once through a static local; Load opens the library, has Take fill in
 * one function pointer after another and initialises the library. The result is either a complete
 * table or an error text, never a partly filled table.
 */
#include "mqtt/mosquitto_library.h"

#include <dlfcn.h>

#include <optional>

namespace vantrel::mqtt {

namespace {

// `library` is set only when every function was found; otherwise `error` says why.
struct Loaded {
    std::optional<MosquittoLibrary> library;
    std::string error;
};

// Looks up one symbol and casts it to the type of the member it fills, which comes from the
// library's header.
template <typename Function>
bool Take(void* handle, const char* name, Function& function, std::string& error) {
    // Clears any earlier error, so that the text read after a failed dlsym belongs to this lookup.
    dlerror();
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr) {
        const char* why = dlerror();
        error = std::string("cannot use the MQTT client library ") + kMosquittoLibrary + ": " +
                (why != nullptr ? why : std::string("no ") + name);
        return false;
    }
    return true;
}

Loaded Load() {
    Loaded loaded;
    // RTLD_NOW resolves the library's own references here, so an unresolved one fails this call
    // and not a later one.
    void* handle = dlopen(kMosquittoLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        loaded.error = std::string("cannot load the MQTT client library: ") +
                       (why != nullptr ? why : kMosquittoLibrary);
        return loaded;
    }
    MosquittoLibrary l;
    std::string& e = loaded.error;
    // The && chain stops at the first missing function, so `error` names that one.
    const bool complete =
        Take(handle, "mosquitto_lib_init", l.libInit, e) &&
        Take(handle, "mosquitto_new", l.create, e) &&
        Take(handle, "mosquitto_destroy", l.destroy, e) &&
        Take(handle, "mosquitto_int_option", l.intOption, e) &&
        Take(handle, "mosquitto_connect_callback_set", l.connectCallbackSet, e) &&
        Take(handle, "mosquitto_disconnect_callback_set", l.disconnectCallbackSet, e) &&
        Take(handle, "mosquitto_publish_callback_set", l.publishCallbackSet, e) &&
        Take(handle, "mosquitto_reconnect_delay_set", l.reconnectDelaySet, e) &&
        Take(handle, "mosquitto_will_set", l.willSet, e) &&
        Take(handle, "mosquitto_username_pw_set", l.usernamePwSet, e) &&
        Take(handle, "mosquitto_tls_set", l.tlsSet, e) &&
        Take(handle, "mosquitto_connect_async", l.connectAsync, e) &&
        Take(handle, "mosquitto_loop_start", l.loopStart, e) &&
        Take(handle, "mosquitto_loop_stop", l.loopStop, e) &&
        Take(handle, "mosquitto_disconnect", l.disconnect, e) &&
        Take(handle, "mosquitto_publish", l.publish, e) &&
        Take(handle, "mosquitto_strerror", l.strerror, e) &&
        Take(handle, "mosquitto_connack_string", l.connackString, e);
    // Only an incomplete library is closed. On success the handle stays open on purpose, because
    // the pointers in the table point into the loaded code.
    if (!complete) {
        dlclose(handle);
        return loaded;
    }
    // libmosquitto has to be initialised before its other functions are used, so this comes before
    // the table is handed out.
    l.libInit();
    loaded.library = l;
    return loaded;
}

}  // namespace

const MosquittoLibrary* LoadMosquitto(std::string& error) {
    // The language runs this initialiser once, and threads arriving meanwhile wait for it. A
    // failure is kept as well: a library installed later is found only by a new process.
    static const Loaded loaded = Load();
    if (!loaded.library) {
        error = loaded.error;
        return nullptr;
    }
    return &*loaded.library;
}

}  // namespace vantrel::mqtt
