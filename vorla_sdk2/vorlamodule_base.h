// VorlaModule_base: the base class of every module object.
//
// It embeds the host-visible ModuleRecord, keeps the host callback, sample rate,
// block size, pin table and installed process function, turns dispatcher opcodes
// and timed events into virtual calls, and offers the module the kit operations
// it needs (calling the host, the sample clock, pins, process switching, sleep).
//
// The kit variant (2120 or 2230) is chosen per deliverable at compile time with
// VORLA_KIT_VERSION.
#pragma once

#include <cstdint>

#include "vorla_abi.h"

#ifndef VORLA_KIT_VERSION
#error "VORLA_KIT_VERSION must be 2120 or 2230"
#endif
#if VORLA_KIT_VERSION != 2120 && VORLA_KIT_VERSION != 2230
#error "VORLA_KIT_VERSION must be 2120 or 2230"
#endif

// 32-bit x86 builds compute with SSE2, never with x87 extended precision, so that
// every build of a module does the same float arithmetic.
#if defined(__i386__) || defined(_M_IX86)
#include <cfloat>
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "32-bit x86 builds need SSE2 arithmetic (-msse2 -mfpmath=sse)"
#endif
#endif

class VorlaPin;
class VorlaModule_base;

// The installed process function as a three-word value: the plain entry the host
// calls, an object adjustment and a virtual-call index (both always 0 here).
// ModuleRecord.process always holds `entry`.
struct VorlaProcess {
    VorlaProcessEntry entry;
    int32_t adjustment;
    int32_t virtual_index;

    friend bool operator==(const VorlaProcess& a, const VorlaProcess& b)
    {
        return a.entry == b.entry && a.adjustment == b.adjustment && a.virtual_index == b.virtual_index;
    }
};

namespace vorla_detail {
template <class M, void (M::*F)(int32_t, int32_t)>
void VORLA_CDECL ProcessTrampoline(void* object, int32_t buffer_offset, int32_t sample_count);
template <class M, void (M::*F)()>
void VORLA_CDECL CallTrampoline(void* object);
template <auto F>
struct ProcessOf;
template <class M, void (M::*F)(int32_t, int32_t)>
struct ProcessOf<F> {
    static constexpr VorlaProcess value{&ProcessTrampoline<M, F>, 0, 0};
};
template <auto F>
struct CallOf;
template <class M, void (M::*F)()>
struct CallOf<F> {
    static constexpr VorlaCallEntry value = &CallTrampoline<M, F>;
};
}  // namespace vorla_detail

class VorlaModule_base {
public:
    VorlaModule_base(VorlaHostCallback callback, void* host_value);
    VorlaModule_base(const VorlaModule_base&) = delete;
    VorlaModule_base& operator=(const VorlaModule_base&) = delete;

    // Slot 0. Destroys the pin table.
    virtual ~VorlaModule_base();

    // Slot 1. An input pin's status changed (called by the pin).
    virtual void OnPinStatus(VorlaPin* pin);
    // Slot 2. One timed event; the host's clock must equal its time stamp.
    virtual int32_t HandleEvent(HostEvent* event);
    // Slot 3. One dispatcher opcode.
    virtual intptr_t Dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    // Slot 4. Creates and binds the pins; a module runs it first in its own Open.
    virtual void Open();
    // Slot 5. Called by MOD_CLOSE before destruction.
    virtual void Close();
    // Slot 6. Unused hook.
    virtual void SpareHook();
    // Slots 7 to 10.
    virtual void SetSampleRate(float rate);
    virtual void SetBlockSize(int32_t size);
    virtual float SampleRate();
    virtual int32_t BlockSize();
    // Slot 11. Describes pin `index` into `properties`; false when there is none.
    virtual bool GetPinProperties(int32_t index, VorlaPinProperties* properties);
    // Slots 12, 13. Unused queries.
    virtual int32_t SpareQueryA();
    virtual int32_t SpareQueryB();
    // Slot 14. MOD_NOTIFY.
    virtual void OnNotify();
#if VORLA_KIT_VERSION == 2230
    // Kit 2230 slot 15. MOD_NOTIFY with an index above 0.
    virtual void OnNotifyIndex(int32_t index);
#endif
    // EV_MESSAGE events.
    virtual void OnMessage(int32_t time_stamp, int32_t value, int16_t short_value);
    // MOD_PANEL_MESSAGE: a message from the panel; `data` is valid during the call only.
    virtual void OnPanelMessage(int32_t tag, int32_t length, const void* data);

    // The host-visible record of this object.
    ModuleRecord* Record() { return &m_record; }

    // Kit operations.
    intptr_t CallHost(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    int32_t SampleClock();
    VorlaPin* GetPin(int32_t index);
    void SetProcess(const VorlaProcess& process);
    VorlaProcess CurrentProcess() const { return m_process; }
    // Runs a process value on this object (e.g. the one just installed).
    void RunProcess(const VorlaProcess& process, int32_t buffer_offset, int32_t sample_count)
    {
        process.entry(this, buffer_offset, sample_count);
    }
    void Sleep() { CallHost(HOST_SLEEP); }

    // The process value of a member function `void M::F(int32_t, int32_t)`.
    template <auto F>
    static constexpr VorlaProcess ProcessOf()
    {
        return vorla_detail::ProcessOf<F>::value;
    }
    // The EV_CALL entry of a member function `void M::F()`.
    template <auto F>
    static constexpr VorlaCallEntry CallEntryOf()
    {
        return vorla_detail::CallOf<F>::value;
    }

    // The process value that does nothing, installed until the module chooses one.
    static const VorlaProcess kNullProcess;

protected:
    // Clears `properties` and asks GetPinProperties.
    bool DescribePin(int32_t index, VorlaPinProperties* properties);

    VorlaHostCallback m_callback;
    ModuleRecord m_record;
    float m_host_sample_rate;
    int32_t m_host_block_size;
    VorlaPin* m_pins;
    VorlaProcess m_process;
    int32_t m_pin_count;  // entries of m_pins

private:
    void DestroyPins();
    intptr_t DescribeProcess();
};

namespace vorla_detail {
template <class M, void (M::*F)(int32_t, int32_t)>
void VORLA_CDECL ProcessTrampoline(void* object, int32_t buffer_offset, int32_t sample_count)
{
    (static_cast<M*>(static_cast<VorlaModule_base*>(object))->*F)(buffer_offset, sample_count);
}
template <class M, void (M::*F)()>
void VORLA_CDECL CallTrampoline(void* object)
{
    (static_cast<M*>(static_cast<VorlaModule_base*>(object))->*F)();
}
}  // namespace vorla_detail
