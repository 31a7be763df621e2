// The LV2 UI entry point: the descriptor of koptra's screen and the glue from
// the LV2 UI calls to KoptraScreen.
//
// The panel draws with the pixel call SetPixel, which the module library
// imports by name from the process that loads it and which must be there when
// the library is loaded (it is loaded with every symbol bound at once). This
// UI library carries SetPixel (the substitute host's, drawing on its canvases)
// and, before it loads the module library, makes its own symbols global by
// opening itself again with RTLD_GLOBAL: a host opens UI libraries with their
// symbols local. Where the host process provides the substitute host's classes
// itself (the test hosts of this project do), the dynamic linker binds this
// library's references to the process's copies, so there is one canvas
// registry and the pixel calls reach this library's canvas either way.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "koptra_screen.h"
#include "panel_message.h"

namespace {

using vorla::lv2::KoptraScreen;
using vorla::lv2::ScopeWindow;
using vorla::lv2::ScreenSetup;

constexpr char kUiUri[] = "urn:vorla:lv2:koptra#ui";
constexpr char kLibraryFile[] = "koptra.so";
// Port indexes when the host offers no port map: koptra's plug-in has a knob
// and a signal port for each of its two inputs, then panel_in and panel_out.
constexpr uint32_t kFallbackPanelIn = 4;
constexpr uint32_t kFallbackPanelOut = 5;

// Any object of this library, to find the library's own file.
const char kSelf = 0;

// One UI instance: the screen and the handle that keeps this library global.
struct Instance {
    std::unique_ptr<KoptraScreen> screen;  // the screen, closed before self_handle
    void* self_handle;                     // this library opened again with RTLD_GLOBAL
};

// Opens this library again, already loaded, with its symbols global; null on failure.
void* OpenSelfGlobal()
{
    Dl_info info{};
    if (dladdr(&kSelf, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

const void* FindFeature(const LV2_Feature* const* features, const char* uri)
{
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

bool HasFeature(const LV2_Feature* const* features, const char* uri)
{
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return true;
    return false;
}

uint32_t PortIndex(const LV2UI_Port_Map* map, const char* symbol, uint32_t fallback)
{
    if (map == nullptr) return fallback;
    const uint32_t index = map->port_index(map->handle, symbol);
    return index != LV2UI_INVALID_PORT_INDEX ? index : fallback;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char* bundle_path, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
    if (map == nullptr || !HasFeature(features, LV2_UI__parent) || bundle_path == nullptr) {
        std::fprintf(stderr, "%s: the host gives no URID map or no parent window\n", kUiUri);
        return nullptr;
    }
    const auto* port_map = static_cast<const LV2UI_Port_Map*>(FindFeature(features, LV2_UI__portMap));

    ScreenSetup setup;
    setup.library_path = bundle_path;
    if (!setup.library_path.empty() && setup.library_path.back() != '/') setup.library_path += '/';
    setup.library_path += kLibraryFile;
    setup.parent = reinterpret_cast<uintptr_t>(FindFeature(features, LV2_UI__parent));
    setup.panel_message_type = map->map(map->handle, VORLA_LV2_PANEL_MESSAGE);
    setup.event_transfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    setup.panel_in = PortIndex(port_map, VORLA_LV2_PANEL_IN_SYMBOL, kFallbackPanelIn);
    setup.panel_out = PortIndex(port_map, VORLA_LV2_PANEL_OUT_SYMBOL, kFallbackPanelOut);
    setup.write = write;
    setup.controller = controller;

    void* self_handle = OpenSelfGlobal();
    if (self_handle == nullptr) {
        std::fprintf(stderr, "%s: cannot make the pixel call global: %s\n", kUiUri, dlerror());
        return nullptr;
    }
    try {
        auto screen = std::make_unique<KoptraScreen>(setup);
        const ScopeWindow& window = screen->Window();
        if (const auto* resize = static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize)))
            resize->ui_resize(resize->handle, window.Width(), window.Height());
        *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(window.Id()));
        return new Instance{std::move(screen), self_handle};
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", kUiUri, error.what());
        dlclose(self_handle);
        return nullptr;
    }
}

void Cleanup(LV2UI_Handle handle)
{
    auto* instance = static_cast<Instance*>(handle);
    instance->screen.reset();
    dlclose(instance->self_handle);
    delete instance;
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    static_cast<Instance*>(handle)->screen->PortEvent(port, size, format, buffer);
}

int Idle(LV2UI_Handle handle) { return static_cast<Instance*>(handle)->screen->Idle(); }

const LV2UI_Idle_Interface kIdleInterface{Idle};

const void* ExtensionData(const char* uri)
{
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor{kUiUri, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
