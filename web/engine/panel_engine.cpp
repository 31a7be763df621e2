/*
 * Runs a module's panel on a pixel canvas for the page. The constructor loads the library, creates
 * the panel, sizes the canvas and the RGBA copy, and routes the panel's outgoing messages into
 * m_outgoing. Deliver unpacks incoming records into the panel. Paint redraws only when needed and
 * copies the canvas into RGBA. TakeMessages swaps out the batch collected so far.
 */
#include "panel_engine.h"

#include <utility>

namespace vorla::web {

namespace {

// Room for the panel's messages to its module between two collections.
constexpr size_t kMessageRoom = 64 * 1024;

// Examples: SizeOr(50, 320) is 50, SizeOr(0, 320) is 320, and SizeOr(0, 0) is 100.
int32_t SizeOr(int32_t asked, int32_t requested) { return asked > 0 ? asked : (requested > 0 ? requested : 100); }

}  // namespace

PanelEngine::PanelEngine(const std::string& library, int32_t width, int32_t height)
    : m_library(std::make_unique<host::ModuleLibrary>(library)),
      m_panel(std::make_unique<host::PanelInstance>(*m_library))
{
    m_canvas = std::make_unique<host::Canvas>(SizeOr(width, m_panel->RequestedWidth()),
                                              SizeOr(height, m_panel->RequestedHeight()));
    m_rgba.assign(static_cast<size_t>(Width()) * static_cast<size_t>(Height()) * 4, 0);
    // Alpha is set to 255 once, here. Paint writes only bytes 0 to 2 of each pixel, so every pixel
    // stays opaque.
    for (size_t i = 3; i < m_rgba.size(); i += 4) m_rgba[i] = 255;
    // Both buffers are reserved because TakeMessages swaps them. This way whichever one is
    // collecting has room without allocating.
    m_outgoing.Reserve(kMessageRoom);
    m_taken.Reserve(kMessageRoom);
    m_panel->on_module_message = [this](int32_t tag, const void* data, int32_t length) {
        // The result is ignored, so a message that overflows the 64 KiB room is dropped.
        m_outgoing.Append(tag, data, length);
    };
}

PanelEngine::~PanelEngine() = default;

bool PanelEngine::Deliver(const uint8_t* bytes, int32_t size)
{
    return ForEachMessage(bytes, size, [this](int32_t tag, const uint8_t* data, int32_t length) {
        m_panel->DeliverModuleMessage(tag, length, data);
    });
}

bool PanelEngine::Paint(bool erase)
{
    // The first call always paints; after that, it paints only on the panel's request.
    if (m_painted && !m_panel->RepaintRequested()) return false;
    if (erase) m_canvas->Fill(picture::Rgb(0, 0, 0));
    m_panel->Paint(m_canvas->Dc(), Width(), Height());
    m_painted = true;
    size_t at = 0;
    for (int32_t y = 0; y < Height(); ++y) {
        for (int32_t x = 0; x < Width(); ++x, at += 4) {
            const picture::Colour colour = m_canvas->Pixel(x, y);  // 0x00BBGGRR
            m_rgba[at + 0] = static_cast<uint8_t>(colour & 0xFF);
            m_rgba[at + 1] = static_cast<uint8_t>((colour >> 8) & 0xFF);
            m_rgba[at + 2] = static_cast<uint8_t>((colour >> 16) & 0xFF);
        }
    }
    return true;
}

const MessageBuffer& PanelEngine::TakeMessages()
{
    // After the swap, m_outgoing is the older buffer: it is cleared but keeps its capacity. The
    // returned batch stays valid until the next TakeMessages.
    std::swap(m_outgoing, m_taken);
    m_outgoing.Clear();
    return m_taken;
}

}  // namespace vorla::web
