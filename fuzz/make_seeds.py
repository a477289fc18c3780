#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into tests/fuzz-corpus/<target>/.

The seeds are small hand-made inputs that reach the interesting paths at once
(every accepted magic, the address limit, long names, prefix runs, wrapped
instructions, broken UTF-8, a ROM that saves, snapshots of every kind of
tape and typing state, disk images in both layouts written out here from the
recording format). Crash inputs that the fuzzer
finds are kept beside them as crash-<hash>; this script never removes those.
The recording target's seeds in FLAC, Ogg and MP3 are this script's 8-bit
tape written again by libsndfile: make_sound_seeds.cpp, run after it.
"""
import hashlib
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz-corpus")


def put(target, name, data):
    d = os.path.join(ROOT, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed-" + name), "wb") as f:
        f.write(data)


def vz(magic=b"VZF0", name=b"GAME", vtype=0xF0, start=0x7AE9, data=b"\x01\x02\x03"):
    field = name[:17].ljust(17, b"\0")
    return magic + field + bytes([vtype]) + struct.pack("<H", start) + data


# .VZ images: parsed and loaded, and dropped and played as tape.
vz_seeds = {
    "basic": vz(),
    "machine-code": vz(vtype=0xF1, start=0x8000, data=bytes(range(40))),
    "old-magic": vz(magic=b"VZFO"),
    "blank-magic": vz(magic=b"  \0\0"),
    "long-name": vz(name=b"ABCDEFGHIJKLMNOPQ"),
    "empty-name": vz(name=b""),
    "other-type": vz(vtype=0x41),
    "last-address": vz(start=0xFF00, data=bytes(255)),
    "past-the-end": vz(start=0xFF00, data=bytes(256)),
    "header-only": vz(data=b""),
    "wrong-magic": vz(magic=b"VZF1"),
    "truncated": vz()[:10],
    "empty": b"",
}
for target in ("vz_parse", "drop_tape"):
    for name, data in vz_seeds.items():
        put(target, name, data)


# WAV recordings: a short tape (a leader of twelve bytes and a one-byte
# program) at 8,000 Hz in the layouts files come in, and the broken ones.
def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def fmt(channels=1, rate=8000, bits=8, tag=1, extra=b""):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits) + extra)


def tape_levels(rate=8000):
    """The levels of a short tape, one per sample, as +1/-1 (0 for silence)."""
    halves = []
    def byte(b):
        for i in range(7, -1, -1):
            if (b >> i) & 1:
                halves.extend([272, 272] * 3)
            else:
                halves.extend([272, 272, 590, 590])
    body = [0xE9, 0x7A, 0xEA, 0x7A, 0x42]
    stream = [0x80] * 12 + [0xFE] * 5 + [0xF0, ord("A"), 0]
    for b in stream:
        byte(b)
    halves[-1] += 4000  # the pause after the name
    for b in body + [sum(body) & 0xFF, sum(body) >> 8, 0]:
        byte(b)
    levels = [0] * 400
    t = 0.0
    for i, us in enumerate(halves):
        t += us
        while len(levels) - 400 < t * rate / 1e6:
            levels.append(1 if i % 2 == 0 else -1)
    return levels + [0] * 400


def pcm8(levels, channels=1):
    return bytes(128 + 100 * v for v in levels for _ in range(channels))


def pcm16(levels, channels=1):
    return b"".join(struct.pack("<h", 20000 * v) * channels for v in levels)


levels = tape_levels()
put("wav", "tape-8bit", riff([fmt(), chunk(b"data", pcm8(levels))]))
put("wav", "leader-16bit-stereo", riff([fmt(2, bits=16), chunk(b"data", pcm16(levels[:900], 2))]))
put("wav", "odd-chunk-first", riff([chunk(b"LIST", b"abc"), fmt(), chunk(b"data", pcm8(levels[:600]))]))
put("wav", "extensible", riff([fmt(tag=0xFFFE, extra=struct.pack("<HHIH", 22, 8, 4, 1) + bytes(14)),
                               chunk(b"data", pcm8(levels[:500]))]))
put("wav", "data-past-end", riff([fmt(), b"data" + struct.pack("<I", 0xFFFFFFFF) + pcm8(levels[:300])]))
put("wav", "huge-chunk", riff([b"fmt " + struct.pack("<I", 0xFFFFFFF0) + bytes(16)]))
put("wav", "no-channels", riff([fmt(channels=0), chunk(b"data", bytes(16))]))
put("wav", "header-cut", b"RIFF\x24\x10\0\0WA")
put("wav", "data-first", riff([chunk(b"data", bytes(16)), fmt()]))
put("wav", "float", riff([fmt(bits=32, tag=3), chunk(b"data", bytes(16))]))

# Processor: 30 bytes of state (registers, alternates, PC, R, I, IFF1, IFF2,
# IM, halted), then the code at PC.
def cpu(code, pc=0x8000, halted=0, im=1, iff=1):
    regs = bytes(range(0x10, 0x10 + 14)) + bytes(range(0x40, 0x48))
    return regs + struct.pack("<H", pc) + bytes([0x7F, 0x12, iff, iff, im, halted]) + code


put("z80emulate", "prefix-run", cpu(b"\xdd\xfd\xdd\xfd\xdd\x21\x34\x12"))
put("z80emulate", "indexed-bit", cpu(b"\xdd\xcb\x05\xc6\xfd\xcb\xfe\x16\xdd\xe3"))
put("z80emulate", "block-repeat", cpu(b"\xed\xb0\xed\xb8\xed\xb1\xed\xb3\xed\xba"))
put("z80emulate", "halt", cpu(b"\x76", halted=0))
put("z80emulate", "halted", cpu(b"\x00", halted=1))
put("z80emulate", "calls-and-stack", cpu(b"\xcd\x00\x80\xc9\xf5\xf1\xe5\xe1\xed\x45\xed\x4d"))
put("z80emulate", "ports", cpu(b"\xdb\xfe\xd3\x20\xed\x78\xed\x79\xed\xa2\xed\xb3"))
put("z80emulate", "ed-holes", cpu(b"\xed\x00\xed\x77\xed\xff\xcb\x30\xed\x70\xed\x71", pc=0xFFFC))


# Disassembler: address, then bytes.
def dis(address, code):
    return struct.pack("<H", address) + code


put("disasm", "plain", dis(0x0000, b"\x3e\x05"))
put("disasm", "indexed-store", dis(0x1234, b"\xdd\x36\x80\xff"))
put("disasm", "indexed-bit", dis(0x4000, b"\xfd\xcb\xf0\x7e"))
put("disasm", "ed-word", dis(0x8000, b"\xed\x43\x34\x12"))
put("disasm", "relative", dis(0x0010, b"\x10\x80"))
put("disasm", "prefix-run", dis(0x0000, b"\xdd\xdd\xfd\x21"))
put("disasm", "wraps", dis(0xFFFE, b"\xdd\x21\x00\x80"))
put("disasm", "ed-hole", dis(0x0000, b"\xed\x00"))


# ROM images: a ROM that runs a busy loop reading the keyboard and the
# speaker, one that saves a program through the save trap, and wrong sizes.
def rom(parts):
    image = bytearray(b"\x76" * 16384)
    for at, code in parts:
        image[at:at + len(code)] = code
    return bytes(image)


busy = rom([(0, bytes([0xF3, 0x31, 0x00, 0x90, 0xED, 0x56, 0xFB,   # di; ld sp; im 1; ei
                       0x3A, 0x00, 0x68, 0x32, 0x00, 0x68,          # ld a,(6800h); ld (6800h),a
                       0xDB, 0x20, 0xD3, 0x20, 0x18, 0xF4])),       # in; out; jr
            (0x38, bytes([0xFB, 0xC9]))])
save = rom([(0, bytes([0x21, 0xE9, 0x7A, 0x22, 0xA4, 0x78,           # program start
                       0x21, 0xEC, 0x7A, 0x22, 0xF9, 0x78,           # program end
                       0x3E, 0x00, 0x32, 0xD6, 0x7A,                 # no name
                       0x0E, 0xF0, 0xC3, 0x75, 0x35])),              # jp 3575h
            (0x3575, bytes([0x00, 0x18, 0xFE]))])
put("rom_loader", "busy", busy)
put("rom_loader", "save", save)
put("rom_loader", "one-short", busy[:-1])
put("rom_loader", "empty", b"")

# Clipboard text.
put("paste_typing", "program", b'10 PRINT "HELLO"\n20 GOTO 10\nRUN\n')
put("paste_typing", "crlf", b"10 A=1\r\n20 B=2\r\n")
put("paste_typing", "unicode", "café ☕ ünïcödé 😀 ½\n".encode("utf-8"))
put("paste_typing", "malformed", b"A\xc0\xafB\xed\xa0\x80C\xf4\x90\x80\x80D\xe2\x82")
put("paste_typing", "zero-inside", b"AB\0CD")
put("paste_typing", "lower-and-tabs", b"print\tx;\x7f~`{}|\n\n\n")

# The window's settings file: as the program writes it, as a person writes it
# (comments, Windows line ends, a byte order mark, values of other forms), and
# damaged (bad values, unknown settings, no text at all).
put("settings", "written", b"# Tallix's settings, written by the program whenever one of them changes.\n"
    b"volume = 4\nmuted = no\nzoom = 2\nfullscreen = no\nkeys = positional\nwindow = 512x384\n")
put("settings", "by-hand", b"\xef\xbb\xbf# mine\r\n\tvolume=120 # loud\r\nmuted = on\nzoom=4\n"
    b"fullscreen = true\nkeys = natural\nwindow = 16384X192")
put("settings", "damaged", b"volume = loud\nzoom = 0\nkeys = qwerty\nwindow = 100x100\nfrobnicate = 1\n"
    b"= 5\nvolume 5\nvolume = 99999999999999999999\n")
put("settings", "garbage", bytes(range(256)))

# A folder's names: the name a CLOAD asks for, then the entries ('/' before a
# folder's), every byte also a key.
put("picker_names", "games", b"HELLO\n/games\nHELLO.VZ\nhello.vz\nHELLO-2.VZ\nnotes.txt\nb.WAV\nx.vzs\nd.DSK\n.hidden.vz")
put("picker_names", "made-safe", b"de\n__.VZ\n__-2.vz\n__-02.VZ\n__-999.VZ\n__-1000.VZ\n/__")
put("picker_names", "unicode", "caf\u00e9\ncaf\u00e9.vz\n\U0001f600.wav\n/\u00fcber".encode("utf-8")
    + b"\n\xff\xc3.vz\n\xed\xa0\x80.vz\n" + b"n" * 200 + b".vz")
put("picker_names", "many", b"P\n" + b"".join(b"P%03d.VZ\n" % i for i in range(120)) + bytes(range(256)))


# Snapshots, laid out as src/core/snapshot.h describes: a machine at rest, a
# synthesised tape playing, a recording playing, a paste being typed, a load
# waiting for the prompt, a machine with an expansion fitted. The ROM chunk
# names the built-in ROM by a made-up digest: the fuzz target restores under
# the built-in ROM whatever it says.
def snapshot_chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body


def snapshot(typing=None, tape=b"", tape_flags=0x0C, cas_ticks=0, expansions=()):
    name = b"Tallix BASIC 2.1"
    chunks = [
        snapshot_chunk(b"ROM ", b"\0" + bytes(range(32)) + bytes([len(name)]) + name),
        # BC DE HL AF IX IY SP, BC' DE' HL' AF', PC; I R IFF1 IFF2 IM HALT
        snapshot_chunk(b"CPU ", struct.pack("<12H6B", 0, 0, 0, 0x44, 0, 0, 0x7A00, 0, 0, 0, 0, 0x1A19,
                                            0, 0, 1, 1, 1, 0)),
        snapshot_chunk(b"RAM ", bytes([0x7F]) * 0x8800),
        snapshot_chunk(b"VRAM", bytes([0x20]) * 512 + bytes([0x7F]) * (8192 - 512)),
        snapshot_chunk(b"IO  ", bytes([0x00, 0x08]) + bytes(20)),
        snapshot_chunk(b"CLK ", struct.pack("<QIBQ", 50000000, 70990, 0, 0)),
        snapshot_chunk(b"TYPE", typing or struct.pack("<BIIBIBII", 0, 0, 0, 0, 0, 0, 0, 0)),
        snapshot_chunk(b"TAPE", struct.pack("<QBB", cas_ticks, 0 if tape else 100, tape_flags if tape else 0)
                       + bytes([5]) + b"A.VZS" + tape),
    ]
    # The expansions: the list (each tag with its ROM's digest), then each
    # one's own chunk.
    if expansions:
        chunks.append(snapshot_chunk(b"EXP ", bytes([len(expansions)])
                                     + b"".join(tag + bytes(32) for tag, _ in expansions)))
        chunks.extend(snapshot_chunk(tag, state) for tag, state in expansions)
    body = b"\x89VZS\r\n\x1a\n" + struct.pack("<HHI", 1, 0, 0) + b"".join(chunks)
    body = body[:12] + struct.pack("<I", len(body) + 4) + body[16:]
    return body + struct.pack("<I", zlib.crc32(body))


def cas_stream(data):
    name = b"A\0"
    addresses = struct.pack("<HH", 0x7AE9, 0x7AE9 + len(data))
    total = sum(addresses + data)
    return bytes([0x80] * 128 + [0xFE] * 5 + [0xF0]) + name + addresses + data + struct.pack("<H", total & 0xFFFF) + b"\0"


program = bytes([0xEF, 0x7A, 0x0A, 0x00, 0x41, 0x00, 0x00, 0x00])
synthesised = bytes([len(b"A\0")]) + struct.pack("<I", len(program) + 2) + cas_stream(program)
levels = bytes(((i // 3) & 1) * 0x55 for i in range(2000))
recorded = synthesised + struct.pack("<IQQ", 8000, len(levels) * 8, len(levels) * 8 - 100) + levels
put("snapshot", "at-rest", snapshot())
put("snapshot", "tape-playing", snapshot(tape=synthesised, cas_ticks=40000000))
put("snapshot", "recording-playing", snapshot(tape=recorded, tape_flags=0x0E, cas_ticks=40000000))
text = b"10 PRINT1\nRUN\n"
put("snapshot", "typing", snapshot(typing=struct.pack("<BIIBIBII", 1, 4, 0, 0, 0, 0, 3, len(text)) + text))
put("snapshot", "load-waiting", snapshot(typing=struct.pack("<BIIBIBII", 0, 0, 0, 1, 12, 1, 0, 0),
                                         tape=synthesised))
put("snapshot", "expansion", snapshot(expansions=[(b"DISK", bytes(range(16)))]))


# The fuzz target's machine has the disk controller fitted without a ROM: the
# cartridge area it would take holds 7F. Its chunk: version, latch, shift
# register, toggle, the cycle counted to, a write's drives, open cell, bits,
# byte, ring byte and clock, the two heads, then each drive's disk size (no
# disks here).
def expansion_entry(tag, rom_area):
    return tag + hashlib.sha256(rom_area).digest()


disk_state = (bytes([1, 0x51, 0xA5, 1]) + struct.pack("<Q", 49999000) + bytes([0, 0, 0, 0])
              + struct.pack("<HQ", 0, 0) + bytes([6, 0]) + struct.pack("<II", 0, 0))
disk_snapshot = snapshot()
chunks_end = len(disk_snapshot) - 4
body = (disk_snapshot[:chunks_end]
        + snapshot_chunk(b"EXP ", bytes([1]) + expansion_entry(b"DISK", bytes([0x7F]) * 8192))
        + snapshot_chunk(b"DISK", disk_state))
body = body[:12] + struct.pack("<I", len(body) + 4) + body[16:]
put("snapshot", "disk-controller", body + struct.pack("<I", zlib.crc32(body)))


# Disk images, laid out as src/core/disk_format.h and dsk_image.h describe:
# 16 records of 154 bytes a track in interleave order (slot i holds sector
# 11 i mod 16), as INIT records them; sectors rewritten as the DOS's WRITE
# leaves them, the data a byte later and the sum's high byte over the next
# record's first byte; the directory, the map and the chains of a few files.
def dsk_tracks():
    tracks = []
    for t in range(40):
        track = bytearray()
        for slot in range(16):
            s = slot * 11 % 16
            track += bytes([0x80] * 6 + [0, 0xFE, 0xE7, 0x18, 0xC3, t, s, (t + s) & 0xFF] + [0x80] * 5
                           + [0, 0xC3, 0x18, 0xE7, 0xFE]) + bytes(130)
        tracks.append(track + bytes(16))
    return tracks


def dsk_rewrite(tracks, t, s, data):
    r = (s * 3 % 16) * 154
    track = tracks[t]
    data = bytes(data).ljust(128, b"\0")
    total = sum(data)
    track[r + 15:r + 155] = b"\x80" * 5 + b"\0\xc3\x18\xe7\xfe" + data + bytes([total & 0xFF, (total >> 8) & 0xFF])


def dsk_disk(files):
    """files: (type, name, start, bytes); saved one after the other from track 1 sector 0."""
    tracks = dsk_tracks()
    directory, used, at = b"", bytearray(128), 0
    for ftype, name, start, data in files:
        first, n = at, max(1, -(-len(data) // 126))
        for k in range(n):
            nxt = at + 1
            link = bytes([1 + nxt // 16, nxt % 16]) if k + 1 < n else b"\0\0"
            dsk_rewrite(tracks, 1 + at // 16, at % 16, data[k * 126:k * 126 + 126].ljust(126, b"\0") + link)
            used[2 * (at // 16) + (at % 16 >= 8)] |= 1 << (at % 8)
            at = nxt
        end = 0 if ftype == b"D" else start + len(data)
        directory += (ftype + b":" + name.ljust(8) + bytes([1 + first // 16, first % 16])
                      + struct.pack("<HH", 0 if ftype == b"D" else start, end))
    for s in range(0, len(directory), 128):
        dsk_rewrite(tracks, 0, s // 128, directory[s:s + 128])
    dsk_rewrite(tracks, 0, 15, used)
    return tracks


def dsk_image(tracks, stride=2480):
    last_rewritten = lambda t: tracks[t][2310 + 21] == 0xC3
    if stride == 2480:
        out = b"".join(bytes(t) for t in tracks[:39]) + bytes(tracks[39][:2464 + last_rewritten(39)])
        return out
    out = bytearray()
    for t in range(40):
        out += tracks[t][:2464]
        if t and last_rewritten(t - 1):
            out[t * 2464] = tracks[t - 1][2464]
    return bytes(out + (tracks[39][2464:2465] if last_rewritten(39) else b""))


def program(n, seed):
    return bytes(1 + (i * 31 + seed * 7 + (i >> 5)) % 255 for i in range(n))


files = [(b"T", b"GAME", 0x7AE9, program(1500, 1)), (b"B", b"CODE", 0xC000, program(800, 2)),
         (b"D", b"SCORES", 0, program(200, 3))]
disk = dsk_disk(files)
dsk_rewrite(disk, 39, 5, program(128, 4))  # the last slot of the last track: 99,185 bytes
put("dsk", "full-2480", b"\0" + dsk_image(disk))
short = dsk_disk(files)
dsk_rewrite(short, 2, 5, program(128, 5))  # its sum over track 3's first byte
put("dsk", "cut-2464", b"\0" + dsk_image(short, 2464)[:3 * 2464 + 100])
put("dsk", "cut-2480", b"\0" + dsk_image(disk)[:2 * 2480 + 1000])
put("dsk", "foreign", b"\0" + bytes((i * 37 + (i >> 7)) & 0xFF for i in range(3000)))
put("dsk", "empty", b"\0")


# Changes to the target's own disk (GAME, CODE, SCORES and PICTURE, on
# tracks 1 to 7): three bytes of offset, one to XOR there. Its directory's
# entries are at 25 (track 0 sector 0, rewritten), its map at 13 * 154 + 25,
# track 1 sector 0's link at 2480 + 25 + 126.
def edits(*changes):
    return b"\1" + b"".join(struct.pack(">I", at)[1:] + bytes([x]) for at, x in changes)


put("dsk", "edits-none", edits())
put("dsk", "edits-types", edits((25, 0x55), (25 + 16, 0x43), (25 + 48, 0x41)))
put("dsk", "edits-first-sectors", edits((25 + 10, 0x27), (25 + 16 + 11, 0x0F)))
put("dsk", "edits-map", edits((13 * 154 + 25, 0xFF), (13 * 154 + 25 + 77, 0x80)))
put("dsk", "edits-chain-loop", edits((2480 + 25 + 127, 0x01)))
put("dsk", "edits-bad-sums", edits((2480 + 3 * 154 + 25 + 5, 0x10), (5 * 154 + 25 + 3, 0x01)))
put("dsk", "edits-marks", edits((7, 0x01), (2487 + 154, 0x01), (2480 * 2 + 20, 0x01)))
