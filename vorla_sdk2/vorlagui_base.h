// VorlaGUI_base: the base class of a module's panel object.
//
// The panel-side counterpart of VorlaModule_base: an embedded GuiRecord whose
// dispatcher entry forwards panel opcodes to virtual hooks, and CallHost to reach
// the host. A panel and its module never hold pointers to each other; they talk
// through the host (SendToModule here, HOST_TO_PANEL on the module side).
#pragma once

#include <cstdint>

#include "vorla_abi.h"

// A point as the pointer hooks receive it.
struct VorlaPoint {
    int32_t x;
    int32_t y;
};

class VorlaGUI_base;

// GUI_INDEXED_NOTICE argument, valid during the call only.
struct IndexNotice {
    int32_t index;
    VorlaGUI_base* panel;
};

class VorlaGUI_base {
public:
    VorlaGUI_base(VorlaHostCallback callback, void* host_value);
    VorlaGUI_base(const VorlaGUI_base&) = delete;
    VorlaGUI_base& operator=(const VorlaGUI_base&) = delete;

    virtual ~VorlaGUI_base();
    virtual intptr_t Dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    virtual void Open(bool flag);
    virtual void Close();
    // dc: the device context, the GUI_PAINT index widened to a pointer-sized value.
    virtual void Paint(void* dc, WindowInfo* window);
    virtual void OnPointerA(void* ptr, float opt, VorlaPoint point);
    virtual void OnPointerB(void* ptr, float opt, VorlaPoint point);
    virtual void OnPointerC(void* ptr, float opt, VorlaPoint point);
    virtual void OnNoticeA(void* ptr);
    virtual void OnNoticeB(void* ptr);
    virtual bool QueryFlag();
    virtual void OnIndexA(int32_t index);
    virtual void OnIndexB(int32_t index);
    // A message from the module; `data` is valid during the call only.
    virtual void OnModuleMessage(int32_t tag, int32_t length, const void* data);
    virtual void OnIndexedNotice(IndexNotice* notice);

    GuiRecord* Record() { return &m_record; }

protected:
    // Asserts "vorlaaudioMaster" when the panel holds no host callback.
    intptr_t CallHost(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void SendToModule(int32_t tag, int32_t length, const void* data);
    void RequestRepaint();

    VorlaHostCallback m_callback;
    GuiRecord m_record;
};
