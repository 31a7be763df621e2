// KoptraScreen: koptra's panel in an LV2 UI. The panel object comes from the
// module library in the plug-in's bundle and is driven through the substitute
// host; its drawing is shown, enlarged, in an X11 child window.
//
// Messages: each panel-message atom that arrives on the plug-in's panel_out
// port goes to the panel (GUI_MODULE_MESSAGE); each message the panel sends to
// its module (its "ack" answers) leaves as a panel-message atom written to the
// plug-in's panel_in port. Drawing: when the panel has asked for a repaint, the
// next Idle paints it on a canvas cleared to black, as a window system does
// before a paint, and shows the canvas; an exposure shows the last canvas
// again without a new paint (each paint adds a trace to the panel's trail).
//
// Threading: every operation runs on the host's UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "canvas.h"
#include "module_library.h"
#include "panel_instance.h"
#include "scope_window.h"

namespace vorla::lv2 {

// What the host gives a UI instance, gathered from instantiate's arguments and features.
struct ScreenSetup {
    std::string library_path;               // the module library holding the panel (koptra.so)
    unsigned long parent = 0;               // the X window to create the screen in (ui:parent)
    LV2_URID panel_message_type = 0;        // URID of the panel-message atom type
    LV2_URID event_transfer = 0;            // URID of atom:eventTransfer
    uint32_t panel_in = 0;                  // index of the plug-in's panel_in port
    uint32_t panel_out = 0;                 // index of the plug-in's panel_out port
    LV2UI_Write_Function write = nullptr;   // the host's write function
    LV2UI_Controller controller = nullptr;  // the host's handle for write
};

class KoptraScreen {
public:
    // Each pixel of the panel becomes a square of this many screen pixels.
    static constexpr int32_t kZoom = 3;
    // The drawing area when the panel asks for none.
    static constexpr int32_t kDefaultSize = 100;

    // Loads the library, creates and opens the panel, creates the window.
    // Throws (HostError, std::runtime_error) naming what failed.
    explicit KoptraScreen(const ScreenSetup& setup);
    ~KoptraScreen() = default;
    KoptraScreen(const KoptraScreen&) = delete;
    KoptraScreen& operator=(const KoptraScreen&) = delete;

    const ScopeWindow& Window() const { return *m_window; }

    // port_event: hands a panel message arriving on panel_out to the panel;
    // anything else is ignored.
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // One round of the UI loop: window events, then the paint the panel asked
    // for. Returns non-zero once the window is gone.
    int Idle();

private:
    void SendToPlugin(int32_t tag, int32_t length, const void* data);
    void PaintPanel();

    // Destroyed in reverse order: the window, the canvas, the panel (GUI_CLOSE),
    // then the library.
    ScreenSetup m_setup;
    std::unique_ptr<vorla::host::ModuleLibrary> m_library;
    std::unique_ptr<vorla::host::PanelInstance> m_panel;
    std::unique_ptr<vorla::host::Canvas> m_canvas;
    std::unique_ptr<ScopeWindow> m_window;
};

}  // namespace vorla::lv2
