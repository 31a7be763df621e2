/*
 * panel_message.h - how a module's messages to its panel, and the panel's
 * answers, travel between an LV2 plug-in and its UI.
 *
 * A module and its panel talk through the host with tagged byte messages (a
 * 32-bit tag whose bytes, lowest address first, spell its name, such as "data"
 * or "ack", and a run of bytes valid only during the call that delivers them).
 * In LV2 the plug-in and its UI live apart (the UI may even be in another
 * process), so each message becomes one atom:
 *
 *   type: the URID of VORLA_LV2_PANEL_MESSAGE
 *   body: the tag (uint32, the tag's 32-bit value as the module gave it),
 *         then the message's bytes; atom size = 4 + length in bytes.
 *
 * Module to panel: the plug-in writes the atom as an event into its output
 * sequence port with symbol VORLA_LV2_PANEL_OUT_SYMBOL; the host hands it to
 * the UI's port_event (format atom:eventTransfer).
 * Panel to module: the UI sends the atom with write_function (protocol
 * atom:eventTransfer) to the plug-in's input sequence port with symbol
 * VORLA_LV2_PANEL_IN_SYMBOL; the plug-in delivers it to the module during its
 * next run, before processing.
 *
 * Plain C so that both sides, and any tool that inspects the ports, share it.
 */
#ifndef VORLA_LV2_PANEL_MESSAGE_H
#define VORLA_LV2_PANEL_MESSAGE_H

#include <stdint.h>

/* The atom type of one panel message. */
#define VORLA_LV2_PANEL_MESSAGE "urn:vorla:lv2:panel-message"
/* Port symbols of the two message ports of a plug-in whose module has a panel. */
#define VORLA_LV2_PANEL_IN_SYMBOL "panel_in"
#define VORLA_LV2_PANEL_OUT_SYMBOL "panel_out"

/* The body of a panel message atom; `length` bytes follow it, where
 * length = atom size - sizeof(VorlaLv2PanelMessageHead). */
typedef struct VorlaLv2PanelMessageHead {
    uint32_t tag; /* the module's or the panel's 32-bit message tag */
} VorlaLv2PanelMessageHead;

#endif
