// PanelEngine: a module's panel object painting on a pixel canvas for the web
// page, fed with the messages its module sent (Engine::PanelMessages, carried
// over from the audio thread) and collecting the messages it sends back.
//
// Threading: one panel engine is used from one thread (the page's). It lives
// apart from the engine whose module it shows, as the panel of the host
// application lives apart from its module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "message_buffer.h"
#include "module_library.h"
#include "panel_instance.h"

namespace vorla::web {

class PanelEngine {
public:
    // The panel of module `library` on a canvas of width x height (0 or less:
    // the size the panel asks for, else 100). Throws host::HostError for a
    // module without a panel.
    PanelEngine(const std::string& library, int32_t width, int32_t height);
    ~PanelEngine();

    // Hands the panel its module's messages (packed); false for a broken packing.
    bool Deliver(const uint8_t* bytes, int32_t size);
    // Paints when the panel asked for it (or has never painted); answers
    // whether it painted. `erase` clears the canvas to black first.
    bool Paint(bool erase);
    int32_t Width() const { return m_canvas->Width(); }
    int32_t Height() const { return m_canvas->Height(); }
    // The canvas as RGBA bytes, as of the last paint.
    const uint8_t* Pixels() const { return m_rgba.data(); }
    // The messages the panel sent its module since the last TakeMessages;
    // the next call starts empty.
    const MessageBuffer& TakeMessages();
    // The batch the last TakeMessages handed over.
    const MessageBuffer& LastMessages() const { return m_taken; }

private:
    std::unique_ptr<host::ModuleLibrary> m_library;
    std::unique_ptr<host::PanelInstance> m_panel;
    std::unique_ptr<host::Canvas> m_canvas;
    std::vector<uint8_t> m_rgba;
    MessageBuffer m_outgoing;  // to the module, collecting
    MessageBuffer m_taken;     // the last batch handed to the page
    bool m_painted = false;
};

}  // namespace vorla::web
