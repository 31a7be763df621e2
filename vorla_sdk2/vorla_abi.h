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
 * object) at once. Events are delivered between process calls, never during one.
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
    VORLA_KIT_2120 = 2120,
    VORLA_KIT_2230 = 2230,
    VORLA_GUI_MAGIC = 0x56475549, /* "VGUI" */
    VORLA_MAKE_MODULE = 1,        /* makeModule type: module object */
    VORLA_MAKE_PANEL = 2          /* makeModule type: panel object */
};

/* Module dispatcher opcodes. */
enum {
    MOD_OPEN = 0,
    MOD_CLOSE = 1,
    MOD_SAMPLE_RATE = 2,
    MOD_BLOCK_SIZE = 3,
    MOD_GET_PIN_PROPERTIES = 6,
    MOD_FORBIDDEN_7 = 7, /* must never be sent: the kit asserts */
    MOD_NOTIFY = 8,
    MOD_FORBIDDEN_10 = 10, /* must never be sent: the kit asserts */
    MOD_PANEL_MESSAGE = 12,
    MOD_DESCRIBE_PROCESS = 13
};

/* Host callback opcodes used by modules. */
enum {
    HOST_PIN_STATUS = 0,       /* index pin, value status, ptr clock */
    HOST_IS_PIN_CONNECTED = 1, /* index pin; nonzero when connected */
    HOST_GET_SAMPLE_CLOCK = 3,
    HOST_GET_PIN_BUFFER = 7,   /* index pin; buffer address */
    HOST_GET_BUFFER_CLOCK = 8, /* index pin; clock of element 0 of its buffer */
    HOST_SLEEP = 10,
    HOST_GET_PIN_COUNT = 14,
    HOST_TO_PANEL = 17, /* index length, value tag, ptr bytes */
    HOST_PROCESS_CHANGED = 22
};

/* Event kinds. */
enum { EV_PIN_STATUS = 0, EV_MESSAGE = 2, EV_IGNORED = 6, EV_CALL = 21 };

/* Pin datatypes. */
enum { DT_LIST = 0, DT_FLAG = 4, DT_FSAMPLE = 5, DT_VALUE32 = 6, DT_VALUE32_B = 8 };

/* Pin directions. */
enum { DR_IN = 0, DR_OUT = 1 };

/* Pin flags. */
enum {
    IO_REPEATABLE = 0x8,
    IO_PRIVATE = 0x100,
    IO_UI_COMMUNICATION = 0x400,
    IO_UI_WITH_DSP = 0x8000,
    IO_PATCH_STORE = 0x10000
};

/* Pin statuses. */
enum { STATUS_STILL = 0, STATUS_CHANGED_ONCE = 1, STATUS_STREAMING = 2 };

/* Panel dispatcher opcodes. */
enum {
    GUI_OPEN = 0,
    GUI_CLOSE = 1,
    GUI_PAINT = 2, /* index: device context; ptr: WindowInfo */
    GUI_POINTER_A = 3,
    GUI_POINTER_B = 4,
    GUI_POINTER_C = 5,
    GUI_MODULE_MESSAGE = 6, /* index length, value tag, ptr bytes */
    GUI_INDEXED_NOTICE = 7,
    GUI_NOTICE_A = 8,
    GUI_NOTICE_B = 9,
    GUI_QUERY_FLAG = 10,
    GUI_INDEX_A = 11,
    GUI_INDEX_B = 12
};

/* Panel host callback opcodes. */
enum {
    GUI_HOST_REPAINT = 0,
    GUI_HOST_TO_MODULE = 2, /* index length, value tag, ptr bytes */
    GUI_HOST_SIZE = 3,      /* index width, value height */
    GUI_HOST_TEXT_QUERY = 10,
    GUI_HOST_INIT_A = 11,
    GUI_HOST_INIT_B = 13
};

/* Message tags: the bytes, lowest address first, are the characters. */
#define VORLA_TAG(a, b, c, d)                                                                            \
    ((int32_t)((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
               ((uint32_t)(uint8_t)(d) << 24)))

#ifdef __cplusplus
}
#endif

#endif /* VORLA_ABI_H */
