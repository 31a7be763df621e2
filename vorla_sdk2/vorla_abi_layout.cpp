// Compile-time checks of the host-visible records against the layout the host
// reads: every size and every field offset, in the 32-bit build the host loads.
// Wider builds keep the order and meaning of the fields but not these offsets.
#include <cstddef>

#include "vorla_abi.h"
#include "vorlagui_base.h"
#include "vorlamodule_base.h"

#define VORLA_CHECK_SIZE(record, bytes) static_assert(sizeof(record) == (bytes), #record " must be " #bytes " bytes")
#define VORLA_CHECK_OFFSET(record, field, offset) \
    static_assert(offsetof(record, field) == (offset), #record "." #field " must be at " #offset)

static_assert(sizeof(int32_t) == 4 && sizeof(float) == 4, "32-bit words and floats");

#if UINTPTR_MAX == 0xFFFFFFFFu

static_assert(sizeof(void*) == 4 && sizeof(intptr_t) == 4, "32-bit addresses");
static_assert(sizeof(VorlaHostCallback) == 4 && sizeof(VorlaProcessEntry) == 4,
              "entries are plain 32-bit function addresses");

VORLA_CHECK_SIZE(ModuleProperties, 24);
VORLA_CHECK_OFFSET(ModuleProperties, name, 0);
VORLA_CHECK_OFFSET(ModuleProperties, id, 4);
VORLA_CHECK_OFFSET(ModuleProperties, about, 8);
VORLA_CHECK_OFFSET(ModuleProperties, module_flags, 12);
VORLA_CHECK_OFFSET(ModuleProperties, panel_flags, 16);
VORLA_CHECK_OFFSET(ModuleProperties, kit_version, 20);

VORLA_CHECK_SIZE(ModuleRecord, 48);
VORLA_CHECK_OFFSET(ModuleRecord, magic, 0);
VORLA_CHECK_OFFSET(ModuleRecord, version, 4);
VORLA_CHECK_OFFSET(ModuleRecord, host_value, 8);
VORLA_CHECK_OFFSET(ModuleRecord, object, 12);
VORLA_CHECK_OFFSET(ModuleRecord, spare, 16);
VORLA_CHECK_OFFSET(ModuleRecord, dispatcher, 20);
VORLA_CHECK_OFFSET(ModuleRecord, process, 24);
VORLA_CHECK_OFFSET(ModuleRecord, event_entry, 28);
VORLA_CHECK_OFFSET(ModuleRecord, reserved, 32);

VORLA_CHECK_SIZE(HostEvent, 20);
VORLA_CHECK_OFFSET(HostEvent, time_stamp, 0);
VORLA_CHECK_OFFSET(HostEvent, kind, 4);
VORLA_CHECK_OFFSET(HostEvent, value, 8);
VORLA_CHECK_OFFSET(HostEvent, short_value, 12);
VORLA_CHECK_OFFSET(HostEvent, data, 16);

VORLA_CHECK_SIZE(ProcessDescriptor, 16);
VORLA_CHECK_OFFSET(ProcessDescriptor, kind, 0);
VORLA_CHECK_OFFSET(ProcessDescriptor, size, 4);
VORLA_CHECK_OFFSET(ProcessDescriptor, process, 8);
VORLA_CHECK_OFFSET(ProcessDescriptor, reserved, 12);

// The value ProcessDescriptor.process points at: three 32-bit words.
VORLA_CHECK_SIZE(VorlaProcess, 12);
VORLA_CHECK_OFFSET(VorlaProcess, entry, 0);
VORLA_CHECK_OFFSET(VorlaProcess, adjustment, 4);
VORLA_CHECK_OFFSET(VorlaProcess, virtual_index, 8);

VORLA_CHECK_SIZE(VorlaPinProperties, 32);
VORLA_CHECK_OFFSET(VorlaPinProperties, variable, 0);
VORLA_CHECK_OFFSET(VorlaPinProperties, direction, 4);
VORLA_CHECK_OFFSET(VorlaPinProperties, datatype, 8);
VORLA_CHECK_OFFSET(VorlaPinProperties, name, 12);
VORLA_CHECK_OFFSET(VorlaPinProperties, default_value, 16);
VORLA_CHECK_OFFSET(VorlaPinProperties, extra_text, 20);
VORLA_CHECK_OFFSET(VorlaPinProperties, flags, 24);
VORLA_CHECK_OFFSET(VorlaPinProperties, reserved, 28);

VORLA_CHECK_SIZE(GuiRecord, 40);
VORLA_CHECK_OFFSET(GuiRecord, magic, 0);
VORLA_CHECK_OFFSET(GuiRecord, version, 4);
VORLA_CHECK_OFFSET(GuiRecord, dispatcher, 8);
VORLA_CHECK_OFFSET(GuiRecord, host_value, 12);
VORLA_CHECK_OFFSET(GuiRecord, object, 16);
VORLA_CHECK_OFFSET(GuiRecord, reserved, 20);

VORLA_CHECK_SIZE(WindowInfo, 12);
VORLA_CHECK_OFFSET(WindowInfo, width, 0);
VORLA_CHECK_OFFSET(WindowInfo, height, 4);
VORLA_CHECK_OFFSET(WindowInfo, handle, 8);

// GUI_INDEXED_NOTICE's pair: the index, then the panel object's address.
VORLA_CHECK_SIZE(IndexNotice, 8);
VORLA_CHECK_OFFSET(IndexNotice, index, 0);
VORLA_CHECK_OFFSET(IndexNotice, panel, 4);

// A point passed by value to the pointer hooks: x, then y.
VORLA_CHECK_SIZE(VorlaPoint, 8);
VORLA_CHECK_OFFSET(VorlaPoint, x, 0);
VORLA_CHECK_OFFSET(VorlaPoint, y, 4);

#endif
