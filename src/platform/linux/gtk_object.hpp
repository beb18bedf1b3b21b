#pragma once
// RAII ownership of GObject references and the few GLib/cairo boxed types the shell holds.
#include <memory>

#include <cairo.h>
#include <glib-object.h>

namespace pellora::platform::linux {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (or a floating one, sunk here).
template <class T>
GObjectPtr<T> adopt(T* object) {
    if (object && g_object_is_floating(object)) g_object_ref_sink(object);
    return GObjectPtr<T>(object);
}
// Adds a reference of our own.
template <class T>
GObjectPtr<T> share(T* object) {
    return GObjectPtr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct RegionDestroy {
    void operator()(cairo_region_t* r) const {
        if (r) cairo_region_destroy(r);
    }
};
using RegionPtr = std::unique_ptr<cairo_region_t, RegionDestroy>;

}  // namespace pellora::platform::linux
