/*
 * Rewrites an X11 window's WM_NAME from a UTF-8 title through libX11 functions found at run time
 * in the already loaded library. Any other window system, an unloaded library or a missing
 * function leaves SDL's title as it is.
 */
#include "platform/host/sdl/sdl_title.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace host {

void SetPortableTitle(SDL_Window* window, const char* titleUtf8) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !titleUtf8 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // libX11 is already loaded by SDL; only look it up.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using ToProperty = int (*)(Display*, char**, int, XICCEncodingStyle, XTextProperty*);
    using SetName = void (*)(Display*, Window, XTextProperty*);
    using Free = int (*)(void*);
    auto toProperty = reinterpret_cast<ToProperty>(dlsym(x11, "XmbTextListToTextProperty"));
    auto setName = reinterpret_cast<SetName>(dlsym(x11, "XSetWMName"));
    auto free = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    // The name is written only when the conversion succeeds and yields a value, which XFree then
    // releases.
    if (toProperty && setName && free) {
        char* list[] = {const_cast<char*>(titleUtf8)};
        XTextProperty property{};
        // XStdICCTextStyle: STRING where Latin-1 holds the title, else COMPOUND_TEXT.
        if (toProperty(info.info.x11.display, list, 1, XStdICCTextStyle, &property) >= 0 && property.value) {
            setName(info.info.x11.display, info.info.x11.window, &property);
            free(property.value);
        }
    }
    // This call only gives back the reference the NOLOAD open took.
    dlclose(x11);
}

}  // namespace host
