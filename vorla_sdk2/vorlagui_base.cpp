/*
 * Implements the panel side of the host interface. Each panel embeds a GuiRecord whose object
 * field points back at the panel, and whose dispatcher entry turns host opcodes into calls on
 * virtual hooks that do nothing by default. Outgoing traffic goes through CallHost, which passes
 * the same record back to the host. GUI_CLOSE deletes the panel, so the record stops existing with
 * it.
 */
#include "vorlagui_base.h"

#include <cstring>

#include "vorla_assert.h"

namespace {

const char kSource[] = "..\\vorla_sdk2\\vorlagui_base";

// The constructor stored the panel's own address in object, so this cast recovers the panel that
// owns the record.
intptr_t VORLA_CDECL GuiDispatcherEntry(GuiRecord* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                        float opt)
{
    return static_cast<VorlaGUI_base*>(record->object)->Dispatcher(opcode, index, value, ptr, opt);
}

}  // namespace

VorlaGUI_base::VorlaGUI_base(VorlaHostCallback callback, void* host_value) : m_callback(callback), m_record()
{
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = VORLA_GUI_MAGIC;
    m_record.version = 1;
    m_record.dispatcher = &GuiDispatcherEntry;
    m_record.host_value = host_value;
    m_record.object = this;
}

VorlaGUI_base::~VorlaGUI_base() = default;

intptr_t VorlaGUI_base::Dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    switch (opcode) {
    case GUI_OPEN:
        Open(index == 1);
        return 0;
    case GUI_CLOSE:
        Close();
        // The record is a member, so after delete this neither the panel nor its record may be
        // touched; only the return value follows.
        delete this;
        return 1;
    case GUI_PAINT:
        // The device context travels in the 32-bit index and is widened to a pointer-sized value.
        Paint(reinterpret_cast<void*>(static_cast<intptr_t>(index)), static_cast<WindowInfo*>(ptr));
        return 0;
    case GUI_POINTER_A:
        // Pointer opcodes carry the point split across index (x) and value (y).
        OnPointerA(ptr, opt, VorlaPoint{index, value});
        return 0;
    case GUI_POINTER_B:
        OnPointerB(ptr, opt, VorlaPoint{index, value});
        return 0;
    case GUI_POINTER_C:
        OnPointerC(ptr, opt, VorlaPoint{index, value});
        return 0;
    case GUI_MODULE_MESSAGE:
        // The tag arrives in value and the length in index; the hook takes them as tag, then
        // length.
        OnModuleMessage(value, index, ptr);
        return 0;
    case GUI_INDEXED_NOTICE: {
        // The notice is a stack local, so a hook that keeps the pointer past this call reads freed
        // storage.
        IndexNotice notice{index, this};
        OnIndexedNotice(&notice);
        return 0;
    }
    case GUI_NOTICE_A:
        OnNoticeA(ptr);
        return 0;
    case GUI_NOTICE_B:
        OnNoticeB(ptr);
        return 0;
    case GUI_QUERY_FLAG:
        return QueryFlag() ? 1 : 0;
    case GUI_INDEX_A:
        OnIndexA(index);
        return 0;
    case GUI_INDEX_B:
        OnIndexB(index);
        return 0;
    default:
        return 0;
    }
}

void VorlaGUI_base::Open(bool) {}
void VorlaGUI_base::Close() {}
void VorlaGUI_base::Paint(void*, WindowInfo*) {}
void VorlaGUI_base::OnPointerA(void*, float, VorlaPoint) {}
void VorlaGUI_base::OnPointerB(void*, float, VorlaPoint) {}
void VorlaGUI_base::OnPointerC(void*, float, VorlaPoint) {}
void VorlaGUI_base::OnNoticeA(void*) {}
void VorlaGUI_base::OnNoticeB(void*) {}
bool VorlaGUI_base::QueryFlag() { return false; }
void VorlaGUI_base::OnIndexA(int32_t) {}
void VorlaGUI_base::OnIndexB(int32_t) {}
void VorlaGUI_base::OnModuleMessage(int32_t, int32_t, const void*) {}
void VorlaGUI_base::OnIndexedNotice(IndexNotice*) {}

intptr_t VorlaGUI_base::CallHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    // Unlike the module side, a panel with no callback aborts instead of answering 0.
    VORLA_ASSERT(m_callback != nullptr, "vorlaaudioMaster", kSource);
    return m_callback(&m_record, opcode, index, value, ptr, opt);
}

void VorlaGUI_base::SendToModule(int32_t tag, int32_t length, const void* data)
{
    // The length goes in index and the tag in value, the same order OnModuleMessage reads them in.
    CallHost(GUI_HOST_TO_MODULE, length, tag, const_cast<void*>(data));
}

void VorlaGUI_base::RequestRepaint() { CallHost(GUI_HOST_REPAINT); }
