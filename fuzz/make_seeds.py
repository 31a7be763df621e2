#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers (corpus/module, corpus/panel).

The module seeds follow the input layout of module_fuzzer.cpp: three header
bytes (sample rate, block size, connected inputs), then operations. Pins and
list entries are chosen modulo what the module has, so every seed suits every
module. Hostile values are indexes into harness/hostile_values.cpp.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

NAN, INF, NEG_INF, FLT_MAX = 0, 2, 3, 4
BIG, DENORM, MARKER = 6, 12, 17  # 1e30, the smallest subnormal, -97
ZERO, ONE, MINUS_ONE = 20, 23, 26


def u16(value):
    return struct.pack("<H", value)


def i32(value):
    return struct.pack("<i", value)


def fill_constant(pin, value):
    return bytes([0, pin, 0, value])


def fill_ordinary(pin):
    return bytes([0, pin, 1])


def fill_square(pin, low, high, half):
    return bytes([0, pin, 3, low, high, half])


def fill_cycle(pin, values):
    return bytes([0, pin, 4, len(values) - 1] + values)


def run_block(count):
    return bytes([2]) + u16(count)


def piece(offset, count):
    return bytes([3]) + u16(offset) + u16(count)


def list_entry(which, entry):
    return bytes([4, which, entry])


def status(pin, value):
    return bytes([5, pin, value])


def scheduled_status(pin, value, delay):
    return bytes([6, pin, value]) + u16(delay)


def dispatch(choice, index=0, value=0, opt=ZERO):
    return bytes([7, choice]) + i32(index) + i32(value) + bytes([opt])


def event(kind_choice, value=0, short=0, data=0):
    return bytes([8, kind_choice]) + i32(value) + u16(short) + i32(data)


def paint(width_choice, height_choice):
    return bytes([9, 0, width_choice, 0, height_choice])


def module_seeds():
    seeds = {}
    notes = b"".join(fill_square(0, ZERO, ONE, 100) + run_block(1024) for _ in range(4))
    seeds["notes"] = bytes([0, 0, 0xFF]) + notes
    hostile = b"".join(fill_constant(pin, NAN) for pin in range(30))
    hostile += b"".join(list_entry(pin, 255 - pin) + status(pin, 2) for pin in range(10))
    hostile += run_block(1024) + fill_square(0, ZERO, INF, 7) + run_block(1024)
    seeds["nan_everywhere"] = bytes([0, 0, 0xFF]) + hostile
    tiny = b"".join(fill_cycle(pin, [INF, NEG_INF, DENORM, MARKER]) for pin in range(8))
    tiny += b"".join(piece(0, 1) + status(k, 1) for k in range(16))
    seeds["single_samples"] = bytes([1, 3, 0x01]) + tiny
    heavy = b"".join(list_entry(which, entry) for which in range(10) for entry in (5, 6, 16))
    heavy += fill_square(0, MINUS_ONE, BIG, 200) + fill_constant(1, FLT_MAX)
    heavy += run_block(4096) + scheduled_status(0, 2, 100) + run_block(4096)
    seeds["large_blocks"] = bytes([3, 4, 0x02]) + heavy
    calls = dispatch(0, opt=0) + dispatch(1, value=64) + dispatch(4, index=-1) + dispatch(5, index=3)
    calls += dispatch(8, index=832, value=0x006B6361) + event(0, 5, 7, 9) + event(1)
    calls += paint(0, 0) + paint(1, 2) + paint(12, 13) + run_block(500) + piece(700, 324)
    seeds["host_calls"] = bytes([2, 8, 0x00]) + calls
    return seeds


def panel_seeds():
    def message(style, payload):
        return bytes([0, 0, style]) + payload

    def panel_paint(width, height):
        return bytes([2, 0, width, 0, height]) + i32(7)

    seeds = {}
    seeds["one_window"] = message(1, bytes([ONE])) + panel_paint(0, 0)
    seeds["hostile_windows"] = b"".join(
        message(2, bytes([3, NAN, INF, NEG_INF, FLT_MAX])) + panel_paint(k, k + 1) for k in range(14))
    raw = bytes((i * 37) & 0xFF for i in range(832))
    seeds["raw_bytes"] = message(0, raw) + panel_paint(5, 6) + panel_paint(12, 13)
    return seeds


def write(folder, seeds):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    write("module", module_seeds())
    write("panel", panel_seeds())
