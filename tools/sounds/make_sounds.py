#!/usr/bin/env python3
"""Writes the terminal's four sounds as short 16-bit mono WAV files.

The sounds are made here from plain tones, so they carry no third-party licence.
Run from the repository's root: python3 tools/sounds/make_sounds.py
"""
import math
import struct
import wave

RATE = 22050


def tone(freq, ms, volume=0.5, fade_ms=12):
    n = int(RATE * ms / 1000)
    fade = int(RATE * fade_ms / 1000)
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - i) / fade) if fade else 1.0
        # A touch of the second harmonic keeps small speakers audible.
        s = math.sin(2 * math.pi * freq * i / RATE) + 0.25 * math.sin(4 * math.pi * freq * i / RATE)
        out.append(volume * env * s / 1.25)
    return out


def silence(ms):
    return [0.0] * int(RATE * ms / 1000)


def write(name, samples):
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


SOUNDS = {
    # rising: the line is up
    "connected": tone(660, 90) + silence(20) + tone(880, 90) + silence(20) + tone(1320, 140),
    # falling: the line is lost
    "disconnected": tone(880, 120) + silence(30) + tone(587, 120) + silence(30) + tone(392, 200),
    # a short bright chime: a trade went through
    "trade": tone(1568, 70, 0.45) + tone(2093, 160, 0.35),
    # a low double buzz: the request was refused
    "error": tone(220, 140, 0.55) + silence(60) + tone(196, 220, 0.55),
}

if __name__ == "__main__":
    for name, samples in SOUNDS.items():
        write(f"resources/sounds/{name}.wav", samples)
