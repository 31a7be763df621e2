/*
 * vorla_abi.h - the binary interface between the Vorla host and a module library.
 *
 * Plain C so that any host (C or C++) can include it. Every record is a plain
 * structure with natural alignment; fields that hold an address or the host value
 * are pointer-sized, all others are 32-bit integers unless noted. Built for 32-bit
 * Windows this gives exactly the layout the host expects (offsets in the comments);
 * 64-bit builds keep the order and meaning of every field.
 *
 * Threading: the host never runs two calls into one module object (or one panel
 * object) at once, whichever of its threads it calls from. Events are delivered
 * between process calls, never during one. A module or panel calls the host back
 * only from inside a call the host made into it, so on that call's thread. A
 * module object and its panel object share no memory: they talk through the host
 * (HOST_TO_PANEL, GUI_HOST_TO_MODULE), and the receiver copies a message during
 * the call that delivers it.
 */
#ifndef VORLA_ABI_H
#define VORLA_ABI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define VORLA_CDECL __cdecl
#else
#define VORLA_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Callbacks and entries
 * ------------------------------------------------------------------------- */

/* The host callback ("vorlaaudioMaster"). Modules and panels share this form.
 * record: the caller's ModuleRecord or GuiRecord address.
 * Returns, by opcode, an integer, a truth value or an address.
 * Called only from inside a call the host made into the module or panel. */
typedef intptr_t(VORLA_CDECL* VorlaHostCallback)(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                                 float opt);

struct ModuleRecord;
struct GuiRecord;
struct HostEvent;

/* ModuleRecord.dispatcher: handles one MOD_ opcode, returns its result. */
typedef intptr_t(VORLA_CDECL* VorlaDispatcherEntry)(struct ModuleRecord* record, int32_t opcode, int32_t index,
                                                    int32_t value, void* ptr, float opt);

/* ModuleRecord.process: handles sample_count samples from element buffer_offset of
 * every pin buffer. object is the record's `object` field, not the record. */
typedef void(VORLA_CDECL* VorlaProcessEntry)(void* object, int32_t buffer_offset, int32_t sample_count);

/* ModuleRecord.event_entry: delivers one timed event. object is the record's
 * `object` field. The event record is lent for the call only. Returns 0. */
typedef int32_t(VORLA_CDECL* VorlaEventEntry)(void* object, struct HostEvent* event);

/* GuiRecord.dispatcher: handles one GUI_ opcode, returns its result. */
typedef intptr_t(VORLA_CDECL* VorlaGuiDispatcherEntry)(struct GuiRecord* record, int32_t opcode, int32_t index,
                                                       int32_t value, void* ptr, float opt);

/* An EV_CALL event's data: a function called with the module object. */
typedef void(VORLA_CDECL* VorlaCallEntry)(void* object);

/* ---------------------------------------------------------------------------
 * Records
 * ------------------------------------------------------------------------- */

/* Filled by getModuleProperties; owned by the host. A field the module does not
 * write keeps what the host put there. Texts are constant data of the library. */
typedef struct ModuleProperties {
    const char* name;     /*  0 module name */
    const char* id;       /*  4 identifier text */
    const char* about;    /*  8 about text */
    int32_t module_flags; /* 12 host-defined flags (only some modules write it) */
    int32_t panel_flags;  /* 16 host-defined panel flags (only some modules write it) */
    int32_t kit_version;  /* 20 2120 or 2230 */
} ModuleProperties;

/* Embedded in every module object, owned by it; its address is the host's handle
 * of the object. After construction only `process` changes, and every change is
 * announced with HOST_PROCESS_CHANGED during the same call. 48 bytes on 32-bit. */
typedef struct ModuleRecord {
    int32_t magic;                   /*  0 constant of the deliverable; never read by the module */
    int32_t version;                 /*  4 1 */
    void* host_value;                /*  8 fourth argument of makeModule; stored, never read */
    void* object;                    /* 12 the module object: first argument of process/event */
    int32_t spare;                   /* 16 0 */
    VorlaDispatcherEntry dispatcher; /* 20 opcode entry */
    VorlaProcessEntry process;       /* 24 installed process function */
    VorlaEventEntry event_entry;     /* 28 event entry */
    uint8_t reserved[16];            /* 32 zero */
} ModuleRecord;

/* A timed event, owned by the host and lent for one event_entry call. It takes
 * effect when the sample clock equals time_stamp. */
typedef struct HostEvent {
    int32_t time_stamp;  /*  0 sample clock at which the event takes effect */
    int32_t kind;        /*  4 EV_ kind */
    int32_t value;       /*  8 signed value (EV_PIN_STATUS: the new status) */
    int16_t short_value; /* 12 16-bit value (EV_MESSAGE) */
    intptr_t data;       /* 16 pin index (EV_PIN_STATUS) or VorlaCallEntry (EV_CALL) */
} HostEvent;

/* Answer of MOD_DESCRIBE_PROCESS (kit 2230): one per loaded library, rewritten by
 * each request. 16 bytes on 32-bit. */
typedef struct ProcessDescriptor {
    int32_t kind;        /*  0 1 */
    int32_t size;        /*  4 12: bytes of the process value */
    const void* process; /*  8 address of the object's installed process value */
    int32_t reserved;    /* 12 0 */
} ProcessDescriptor;

/* One pin description. For MOD_GET_PIN_PROPERTIES the host owns the record; the
 * module fills it. 32 bytes on 32-bit. */
typedef struct VorlaPinProperties {
    void* variable;            /*  0 module variable bound to the pin, or null */
    int32_t direction;         /*  4 DR_IN or DR_OUT */
    int32_t datatype;          /*  8 DT_ code */
    const char* name;          /* 12 pin name */
    const char* default_value; /* 16 default text, or null */
    const char* extra_text;    /* 20 list text (DT_LIST) or range text (DT_FSAMPLE), or null */
    int32_t flags;             /* 24 IO_ bits */
    int32_t reserved;          /* 28 0 */
} VorlaPinProperties;

/* Embedded in every panel object, owned by it; its address is the host's handle
 * of the panel. Never changes after construction. 40 bytes on 32-bit. */
typedef struct GuiRecord {
    int32_t magic;                      /*  0 VORLA_GUI_MAGIC */
    int32_t version;                    /*  4 1 */
    VorlaGuiDispatcherEntry dispatcher; /*  8 opcode entry */
    void* host_value;                   /* 12 fourth argument of makeModule; never read */
    void* object;                       /* 16 the panel object */
    uint8_t reserved[20];               /* 20 zero */
} GuiRecord;

/* Lent by the host with GUI_PAINT for the call only. */
typedef struct WindowInfo {
    int32_t width;  /* drawing area width in pixels */
    int32_t height; /* drawing area height in pixels */
    int32_t handle; /* host value handed back in GUI_HOST_TEXT_QUERY */
} WindowInfo;

/* ---------------------------------------------------------------------------
 * Exports of every module library (undecorated, C linkage, C calling convention)
 * ------------------------------------------------------------------------- */

/* Fills the description for index 0 and answers 1; answers 0 for other indexes. */
typedef int32_t(VORLA_CDECL* VorlaGetModulePropertiesFn)(int32_t index, ModuleProperties* properties);
/* type 1: a new module object (its ModuleRecord); type 2: a new panel object (its
 * GuiRecord) where the module has a panel; null otherwise. */
typedef void*(VORLA_CDECL* VorlaMakeModuleFn)(int32_t index, int32_t type, VorlaHostCallback callback,
                                              void* host_value);

#define VORLA_EXPORT_GET_PROPERTIES "getModuleProperties"
#define VORLA_EXPORT_MAKE_MODULE "makeModule"

/* ---------------------------------------------------------------------------
 * Constants
 * ------------------------------------------------------------------------- */

enum {
    VORLA_KIT_2120 = 2120,        /* ModuleProperties.kit_version of kit 2120 */
    VORLA_KIT_2230 = 2230,        /* ModuleProperties.kit_version of kit 2230 */
    VORLA_GUI_MAGIC = 0x56475549, /* GuiRecord.magic: "VGUI" */
    VORLA_MAKE_MODULE = 1,        /* makeModule type: module object */
    VORLA_MAKE_PANEL = 2          /* makeModule type: panel object */
};

/* Module dispatcher opcodes: sent by the host through ModuleRecord.dispatcher,
 * never during a process or event call of the same object. Every opcode not
 * listed (4, 5, 9, 11, 14 and up, negative ones) does nothing and answers 0. */
enum {
    MOD_OPEN = 0,               /* after the pin descriptions, rate and block size: the kit binds the
                                   pins, the module installs its process function; answers 0 */
    MOD_CLOSE = 1,              /* last call: the object destroys itself with its record; answers 1 */
    MOD_SAMPLE_RATE = 2,        /* before MOD_OPEN; opt: samples per second (44100 until sent); answers 0 */
    MOD_BLOCK_SIZE = 3,         /* before MOD_OPEN; value: samples per block (1024 until sent); answers 0 */
    MOD_GET_PIN_PROPERTIES = 6, /* index: pin; ptr: the host's VorlaPinProperties to fill; asked for 0, 1,
                                   2, ... until it answers 0, before MOD_OPEN; 1 when described */
    MOD_FORBIDDEN_7 = 7,        /* must never be sent: the kit asserts */
    MOD_NOTIFY = 8,             /* a notice for the module; kit 2230 also hands on an index above 0;
                                   answers 0 */
    MOD_FORBIDDEN_10 = 10,      /* must never be sent: the kit asserts */
    MOD_PANEL_MESSAGE = 12,     /* the host relays a panel's GUI_HOST_TO_MODULE: index length, value tag,
                                   ptr bytes (lent for the call); answers 0 */
    MOD_DESCRIBE_PROCESS = 13   /* kit 2230: answers the library's ProcessDescriptor, rewritten for this
                                   object; kit 2120: answers 0 */
};

/* Host callback opcodes used by modules: sent by a module object through its
 * VorlaHostCallback, with its ModuleRecord and opt 0, from inside a dispatcher,
 * process or event call (never from getModuleProperties or its constructor). */
enum {
    HOST_PIN_STATUS = 0,       /* index pin, value its new STATUS_, ptr the sample clock from which it
                                  holds, as an integer: an output's status */
    HOST_IS_PIN_CONNECTED = 1, /* index pin; nonzero when the pin has a connection in the patch */
    HOST_GET_SAMPLE_CLOCK = 3, /* the current sample clock: during an event call, its time_stamp */
    HOST_GET_PIN_BUFFER = 7,   /* index pin; the address of its sample buffer (asked at open for an
                                  audio pin described without a variable) */
    HOST_GET_BUFFER_CLOCK = 8, /* index pin; sample clock of element 0 of its buffer */
    HOST_SLEEP = 10,           /* from a process call: leave the object out of processing until an input
                                  changes status (an EV_PIN_STATUS event wakes it) */
    HOST_GET_PIN_COUNT = 14,   /* at open: how many pins the host holds for the object */
    HOST_TO_PANEL = 17,        /* index length, value tag, ptr bytes: a message the host hands to the
                                  module's panel as GUI_MODULE_MESSAGE; the bytes stay the sender's */
    HOST_PROCESS_CHANGED = 22  /* ModuleRecord.process changed during this call: the host reads it anew
                                  before its next process call */
};

/* Event kinds (HostEvent.kind): sent by the host through ModuleRecord.event_entry
 * between process calls, when the sample clock equals the event's time_stamp.
 * Every kind not listed does nothing. */
enum {
    EV_PIN_STATUS = 0, /* an input's status changed: data pin, value its new STATUS_ */
    EV_MESSAGE = 2,    /* handed to the module with time_stamp, value and short_value */
    EV_IGNORED = 6,    /* does nothing */
    EV_CALL = 21       /* data: a VorlaCallEntry, called with the module object */
};

/* Pin datatypes (VorlaPinProperties.datatype): the type of the variable the
 * pin is bound to. */
enum {
    DT_LIST = 0,     /* 16-bit integer: the value of the chosen entry of the pin's list text */
    DT_FLAG = 4,     /* 8-bit value */
    DT_FSAMPLE = 5,  /* address of the pin's buffer of 32-bit float samples, one per sample */
    DT_VALUE32 = 6,  /* 32-bit value */
    DT_VALUE32_B = 8 /* 32-bit value (kit 2230; kit 2120 gives such a pin no storage of its own) */
};

/* Pin directions (VorlaPinProperties.direction). */
enum {
    DR_IN = 0, /* input: the host writes it */
    DR_OUT = 1 /* output: the module writes it */
};

/* Pin flags (bits of VorlaPinProperties.flags); the six modules set none. */
enum {
    IO_REPEATABLE = 0x8,         /* on the last pin described: it repeats for every further pin the host
                                    holds */
    IO_PRIVATE = 0x100,          /* allows IO_PATCH_STORE on an input (kit 2230 check) */
    IO_UI_COMMUNICATION = 0x400, /* kit 2230: the pin belongs to the panel and binds no module pin */
    IO_UI_WITH_DSP = 0x8000,     /* kit 2230: an IO_UI_COMMUNICATION pin that still binds a module pin */
    IO_PATCH_STORE = 0x10000     /* kit 2230 asserts it only with IO_PRIVATE, DR_OUT or IO_UI_COMMUNICATION */
};

/* Pin statuses, sent by the host for inputs (EV_PIN_STATUS) and by the module
 * for outputs (HOST_PIN_STATUS), each effective at a sample clock. */
enum {
    STATUS_STILL = 0,        /* the value is constant */
    STATUS_CHANGED_ONCE = 1, /* the value changed once, at the given clock, and holds from then on */
    STATUS_STREAMING = 2     /* the value may change from sample to sample */
};

/* Panel dispatcher opcodes: sent by the host through GuiRecord.dispatcher, one
 * call at a time per panel object. The pointer, notice and index opcodes are the
 * host's own events, whose further meaning the host alone knows: the kit hands
 * their arguments to a hook that does nothing unless a panel overrides it (no
 * panel here does). Every opcode not listed (13 and up, negative ones) does
 * nothing and answers 0. */
enum {
    GUI_OPEN = 0,           /* index 1: open with the flag set, any other: without; answers 0 */
    GUI_CLOSE = 1,          /* last call: the panel destroys itself with its record; answers 1 */
    GUI_PAINT = 2,          /* index: device context; ptr: WindowInfo, lent for the call; answers 0 */
    GUI_POINTER_A = 3,      /* pointer event: index x, value y, ptr and opt the host's; answers 0 */
    GUI_POINTER_B = 4,      /* second pointer event, arguments as GUI_POINTER_A; answers 0 */
    GUI_POINTER_C = 5,      /* third pointer event, arguments as GUI_POINTER_A; answers 0 */
    GUI_MODULE_MESSAGE = 6, /* the host relays the module's HOST_TO_PANEL: index length, value tag, ptr
                               bytes (lent for the call); answers 0 */
    GUI_INDEXED_NOTICE = 7, /* index: handed on with the panel as an IndexNotice; answers 0 */
    GUI_NOTICE_A = 8,       /* notice with the host's ptr; answers 0 */
    GUI_NOTICE_B = 9,       /* second notice with the host's ptr; answers 0 */
    GUI_QUERY_FLAG = 10,    /* answers 1 when the panel says yes, else 0 (the base says no) */
    GUI_INDEX_A = 11,       /* index: handed on to the panel; answers 0 */
    GUI_INDEX_B = 12        /* second index notice, arguments as GUI_INDEX_A; answers 0 */
};

/* Panel host callback opcodes: sent by a panel object through its
 * VorlaHostCallback, with its GuiRecord and opt 0, from its constructor or from
 * inside a call the host made into it. No panel uses a result. */
enum {
    GUI_HOST_REPAINT = 0,     /* the panel's content changed: the host sends GUI_PAINT again */
    GUI_HOST_TO_MODULE = 2,   /* index length, value tag, ptr bytes: a message the host hands to the
                                 module object of the same instance as MOD_PANEL_MESSAGE */
    GUI_HOST_SIZE = 3,        /* from the constructor: index width, value height of the drawing area */
    GUI_HOST_TEXT_QUERY = 10, /* at the start of a paint: index WindowInfo.handle, value the address of
                                 the query text, ptr a reply area of 120 bytes (the reply is not read) */
    GUI_HOST_INIT_A = 11,     /* from the constructor, after GUI_HOST_SIZE: index 0, value 0, ptr null */
    GUI_HOST_INIT_B = 13      /* from the constructor, after GUI_HOST_INIT_A: index 1, value 0, ptr null */
};

/* Message tags: the bytes, lowest address first, are the characters. */
#define VORLA_TAG(a, b, c, d)                                                                            \
    ((int32_t)((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
               ((uint32_t)(uint8_t)(d) << 24)))

#ifdef __cplusplus
}
#endif

#endif /* VORLA_ABI_H */
