/*
 * Binds pins to a module variable or to storage the pin holds itself, and carries pin status both
 * ways: TransmitStatus sends an output's status to the host through the owning module, while
 * SetStatus records an input's status and calls the module's OnPinStatus. CurrentValue reads an
 * audio pin's sample at the host's clock. VorlaFillPinProperties copies a pin table entry into the
 * record the host reads.
 */
#include "vorlapin.h"

#include "vorla_assert.h"
#include "vorlamodule_base.h"

namespace {
const char kSource[] = "..\\vorla_sdk2\\vorlapin";
}

VorlaPin::~VorlaPin() = default;

void VorlaPin::Init(VorlaModule_base* module, int32_t index, int32_t datatype, void* variable)
{
    m_module = module;
    m_index = index;
    m_datatype = datatype;
    m_variable = variable;
    m_status = 0;
    // A given variable wins and the pin's own storage is left as a null address; otherwise the
    // storage is set up per datatype and becomes the variable.
    if (variable != nullptr) {
        m_storage.address = nullptr;
        return;
    }
    switch (datatype) {
    case DT_LIST:
        m_storage.list = 0;
        break;
    case DT_FLAG:
        m_storage.flag = 0;
        break;
    case DT_FSAMPLE:
        // The buffer address from the host is stored, so m_variable ends up pointing at a pointer
        // to the samples, which CurrentValue dereferences.
        m_storage.address = reinterpret_cast<void*>(module->CallHost(HOST_GET_PIN_BUFFER, index));
        break;
    case DT_VALUE32:
#if VORLA_KIT_VERSION == 2230
    case DT_VALUE32_B:
#endif
        m_storage.value32 = 0;
        break;
    default:
        return;  // unknown datatype: no storage, the variable stays null
    }
    m_variable = &m_storage;
}

void VorlaPin::TransmitStatus(int32_t sample_clock, int32_t status)
{
    if (m_module == nullptr) return;
    // The sample clock travels in the pointer argument, widened through intptr_t.
    m_module->CallHost(HOST_PIN_STATUS, m_index, status, reinterpret_cast<void*>(static_cast<intptr_t>(sample_clock)));
}

void VorlaPin::SetStatus(int32_t status)
{
    m_status = status;
    // m_status is set first so OnPinStatus sees the new status through Status().
    if (m_module != nullptr) m_module->OnPinStatus(this);
    // A one-time change is seen as such only during the notification.
    if (status == STATUS_CHANGED_ONCE) m_status = STATUS_STILL;
}

float VorlaPin::CurrentValue()
{
    VORLA_ASSERT(m_datatype == DT_FSAMPLE, "m_datatype == DT_FSAMPLE", kSource);
    if (m_module == nullptr || m_variable == nullptr) return 0.0f;
    // The sample index is the current clock minus the clock at the buffer's start: a buffer
    // starting at 1000 read at clock 1003 gives buffer[3].
    const intptr_t start = m_module->CallHost(HOST_GET_BUFFER_CLOCK, m_index);
    const intptr_t now = m_module->SampleClock();
    const float* buffer = *static_cast<float* const*>(m_variable);
    if (buffer == nullptr) return 0.0f;
    return buffer[now - start];
}

bool VorlaPin::HasConnection()
{
    if (m_module == nullptr) return false;
    return m_module->CallHost(HOST_IS_PIN_CONNECTED, m_index) != 0;
}

void VorlaFillPinProperties(const VorlaPinText& pin, void* variable, VorlaPinProperties* properties)
{
    properties->variable = variable;
    properties->direction = pin.direction;
    properties->datatype = pin.datatype;
    properties->name = pin.name;
    // A missing text leaves the record's field as the caller had it.
    if (pin.default_value != nullptr) properties->default_value = pin.default_value;
    if (pin.extra_text != nullptr) properties->extra_text = pin.extra_text;
}
