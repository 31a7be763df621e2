/*
 * Wraps a panel object that the library's makeModule creates with the panel type, and carries its
 * calls into the host. The static HostCallback recovers the PanelInstance from the record's
 * host_value and hands the call to OnHostCall. OnHostCall shows the call to the hook, then records
 * repaint and size requests. It forwards messages to the linked ModuleInstance, or to
 * on_module_message when no instance is linked. Close clears the record after GUI_CLOSE, so later
 * Dispatch and Close calls do nothing.
 */
#include "panel_instance.h"

#include <utility>

#include "host_error.h"

namespace vorla::host {

PanelInstance::PanelInstance(const ModuleLibrary& library, HostCallHook on_host_call)
    : m_on_host_call(std::move(on_host_call))
{
    m_record = static_cast<GuiRecord*>(library.MakeModule(0, VORLA_MAKE_PANEL, &PanelInstance::HostCallback, this));
    if (m_record == nullptr) throw HostError("module library '" + library.Path() + "' has no panel");
}

PanelInstance::~PanelInstance()
{
    // Unlinking first clears the module's pointer back to this panel, so the module can no longer
    // hand messages to a panel being destroyed.
    AttachModule(nullptr);
    Close();
}

intptr_t PanelInstance::Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    if (m_record == nullptr) return 0;
    return m_record->dispatcher(m_record, opcode, index, value, ptr, opt);
}

void PanelInstance::Close()
{
    if (m_record == nullptr) return;
    Dispatch(GUI_CLOSE);
    m_record = nullptr;
}

void PanelInstance::AttachModule(ModuleInstance* module)
{
    // m_module is updated before either side is told, so each side ends up pointing at the other
    // and nothing points at the old panel.
    if (m_module == module) return;
    ModuleInstance* previous = m_module;
    m_module = module;
    if (previous != nullptr) previous->AttachPanel(nullptr);
    if (module != nullptr) module->AttachPanel(this);
}

void PanelInstance::Paint(int32_t dc, int32_t width, int32_t height, int32_t handle)
{
    WindowInfo window{width, height, handle};
    // The flag is cleared before painting, so a repaint the panel asks for during GUI_PAINT stays
    // requested.
    m_repaint_requested = false;
    Dispatch(GUI_PAINT, dc, 0, &window);
}

void PanelInstance::DeliverModuleMessage(int32_t tag, int32_t length, const void* data)
{
    // Length goes in index and tag in value, the same placement OnHostCall reads back from
    // GUI_HOST_TO_MODULE.
    Dispatch(GUI_MODULE_MESSAGE, length, tag, const_cast<void*>(data));
}

intptr_t VORLA_CDECL PanelInstance::HostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                                 float)
{
    if (record == nullptr) return 0;
    auto* panel = static_cast<PanelInstance*>(static_cast<GuiRecord*>(record)->host_value);
    if (panel == nullptr) return 0;
    return panel->OnHostCall(opcode, index, value, ptr);
}

intptr_t PanelInstance::OnHostCall(int32_t opcode, int32_t index, int32_t value, void* ptr)
{
    // The clock field is 0 because a panel has no sample clock.
    if (m_on_host_call) m_on_host_call({opcode, index, value, reinterpret_cast<intptr_t>(ptr), 0});
    switch (opcode) {
    case GUI_HOST_REPAINT:
        m_repaint_requested = true;
        return 0;
    case GUI_HOST_TO_MODULE:
        if (m_module != nullptr) m_module->PostPanelMessage(value, ptr, index);
        else if (on_module_message) on_module_message(value, ptr, index);
        return 0;
    case GUI_HOST_SIZE:
        m_requested_width = index;
        m_requested_height = value;
        return 0;
    default:
        return 0;
    }
}

}  // namespace vorla::host
