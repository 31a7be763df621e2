/*
 * Connects an LV2 UI instance to the panel. The constructor loads the library, opens the panel,
 * and sizes the canvas and window from the panel's requested size. PortEvent passes incoming atoms
 * to the panel, the panel's own messages leave through SendToPlugin, and Idle paints whenever the
 * panel asks.
 */
#include "koptra_screen.h"

#include "panel_atom.h"

namespace vorla::lv2 {

using vorla::host::Canvas;
using vorla::host::ModuleLibrary;
using vorla::host::PanelInstance;

KoptraScreen::KoptraScreen(const ScreenSetup& setup) : m_setup(setup)
{
    m_library = std::make_unique<ModuleLibrary>(setup.library_path);
    m_panel = std::make_unique<PanelInstance>(*m_library);
    // The callback uses only m_setup, which is declared first and so is destroyed after m_panel.
    m_panel->on_module_message = [this](int32_t tag, const void* data, int32_t length) {
        SendToPlugin(tag, length, data);
    };
    m_panel->Dispatch(GUI_OPEN, 1);

    // A requested size of zero or less falls back to kDefaultSize. The canvas keeps the panel's
    // size, and the window receives kZoom to enlarge it.
    const int32_t width = m_panel->RequestedWidth() > 0 ? m_panel->RequestedWidth() : kDefaultSize;
    const int32_t height = m_panel->RequestedHeight() > 0 ? m_panel->RequestedHeight() : kDefaultSize;
    m_canvas = std::make_unique<Canvas>(width, height);
    m_window = std::make_unique<ScopeWindow>(setup.parent, width, height, kZoom);
}

void KoptraScreen::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (port != m_setup.panel_out || format != m_setup.event_transfer) return;
    PanelMessageView message{};
    if (!ReadPanelAtom(buffer, size, m_setup.panel_message_type, &message)) return;
    m_panel->DeliverModuleMessage(message.tag, message.length, message.data);
}

int KoptraScreen::Idle()
{
    if (!m_window->HandleEvents()) return 1;
    if (m_panel->RepaintRequested()) PaintPanel();
    return 0;
}

void KoptraScreen::SendToPlugin(int32_t tag, int32_t length, const void* data)
{
    // Without a host write function, the panel's messages are dropped.
    if (m_setup.write == nullptr) return;
    const std::vector<uint8_t> atom = MakePanelAtom(m_setup.panel_message_type, tag, length, data);
    m_setup.write(m_setup.controller, m_setup.panel_in, static_cast<uint32_t>(atom.size()), m_setup.event_transfer,
                  atom.data());
}

void KoptraScreen::PaintPanel()
{
    m_canvas->Fill(vorla::picture::Rgb(0, 0, 0));
    m_panel->Paint(m_canvas->Dc(), m_canvas->Width(), m_canvas->Height());
    m_window->Show(m_canvas->Picture());
}

}  // namespace vorla::lv2
