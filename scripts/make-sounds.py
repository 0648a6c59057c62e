#!/usr/bin/env python3
"""Writes the program's short alert sounds as WAV files (16-bit mono, 22050 Hz) into a folder.

Every sound is synthesized here from a few tones with soft edges, so the program carries sounds
of its own. Usage: make-sounds.py OUTPUT_FOLDER
"""

import math
import os
import struct
import sys
import wave

RATE = 22050

# resource number -> list of (frequency Hz, milliseconds); a frequency of 0 is a pause.
SOUNDS = {
    129: [(660, 120), (0, 40), (440, 120), (0, 40), (330, 240)],  # race-management link lost
    132: [(523, 80), (659, 80), (784, 140)],  # connected
    133: [(1568, 45)],  # one detection
    134: [(880, 90), (0, 30), (880, 90)],  # done: export, reset, clear, link closed
    135: [(784, 120), (659, 120), (523, 200)],  # exit
    140: [(988, 70), (0, 40), (988, 70)],  # balloon alert, chips not found
    163: [(392, 180), (0, 60), (392, 180), (0, 60), (262, 320)],  # box connection lost
    165: [(659, 90), (784, 90), (1047, 160)],  # box connected
}


def samples(tones):
    out = []
    for frequency, ms in tones:
        count = RATE * ms // 1000
        edge = max(1, min(count // 4, RATE // 200))  # 5 ms ramps: no clicks
        for i in range(count):
            if frequency == 0:
                out.append(0)
                continue
            gain = min(1.0, i / edge, (count - 1 - i) / edge)
            value = 0.45 * gain * math.sin(2 * math.pi * frequency * i / RATE)
            out.append(int(value * 32767))
    return out


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for number, tones in SOUNDS.items():
        with wave.open(os.path.join(folder, f"{number}.wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            data = samples(tones)
            out.writeframes(struct.pack(f"<{len(data)}h", *data))


if __name__ == "__main__":
    main()
