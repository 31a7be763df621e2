// PanelInstance: one panel object (makeModule type 2) driven as the host drives
// it, linked to the module instance whose messages it exchanges.
#pragma once

#include <cstdint>
#include <functional>

#include "module_instance.h"
#include "module_library.h"
#include "vorla_abi.h"

namespace vorla::host {

class PanelInstance {
public:
    // Creates the panel; throws HostError when the library has none.
    // `on_host_call` sees every call the panel makes into the host from
    // makeModule on (clock 0); none by default.
    explicit PanelInstance(const ModuleLibrary& library, HostCallHook on_host_call = {});
    ~PanelInstance();
    PanelInstance(const PanelInstance&) = delete;
    PanelInstance& operator=(const PanelInstance&) = delete;

    GuiRecord* Record() const { return m_record; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // Sends GUI_CLOSE; nothing more can be done afterwards.
    void Close();

    // Links the panel and a module instance both ways (null unlinks).
    void AttachModule(ModuleInstance* module);
    // Called for a message to the module (tag, bytes, length; the bytes are
    // valid during the call only) when no module instance is attached: for
    // hosts whose module object lives elsewhere.
    std::function<void(int32_t, const void*, int32_t)> on_module_message;

    // GUI_PAINT on device context `dc` with a drawing area of width x height.
    void Paint(int32_t dc, int32_t width, int32_t height, int32_t handle = 0);
    // GUI_MODULE_MESSAGE: hands a module's message to the panel.
    void DeliverModuleMessage(int32_t tag, int32_t length, const void* data);

    // Whether the panel asked for a repaint since the last ClearRepaint.
    bool RepaintRequested() const { return m_repaint_requested; }
    void ClearRepaint() { m_repaint_requested = false; }
    // The drawing area the panel asked for with GUI_HOST_SIZE (0 when it did not).
    int32_t RequestedWidth() const { return m_requested_width; }
    int32_t RequestedHeight() const { return m_requested_height; }

    static intptr_t VORLA_CDECL HostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                             float opt);

private:
    intptr_t OnHostCall(int32_t opcode, int32_t index, int32_t value, void* ptr);

    GuiRecord* m_record = nullptr;
    ModuleInstance* m_module = nullptr;
    HostCallHook m_on_host_call;
    bool m_repaint_requested = false;
    int32_t m_requested_width = 0;
    int32_t m_requested_height = 0;
};

}  // namespace vorla::host
