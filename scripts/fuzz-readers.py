#!/usr/bin/env python3
"""Mutation fuzzing of the file readers through the sanitizer build's round-trip tool.

Run by hand, never in CI: scripts/build.sh --sanitize, then
    scripts/fuzz-readers.py [--runs N] [--jobs J] [--formats o3d,room,...] [--out DIR]
Every run mutates a valid seed (bit flips, interesting values, truncations, duplications,
insertions, splices) and runs `tarvel-roundtrip FORMAT IN OUT` under a time and memory limit.
Exit 0 (read and written) or 1 (refused with a message) is sound; anything else (a signal, a
sanitizer report, a timeout, a silent refusal, an output the reader then refuses) is kept in
OUT/faults/ with the tool's stderr. Same --seed, same campaign.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(ROOT, "data")
ROOM_SUFFIXES = ["e3d", "erm", "mdl", "mbr", "ska", "anb"]

# --- Seeds: the sample data, and small files built as the tests build their fixtures.


def name(text, size):
    return text.encode().ljust(size, b"\0")


def face(indices, texture=7):
    corners = list(indices) + [0xFFFF] * (4 - len(indices))
    uv = struct.pack("<8f", *[k * 16.0 for k in range(8)])
    return bytes([10, 20, 30, 64]) + uv + struct.pack("<4HIH", *corners, 0x5, texture)


def node(node_name, parent, slot=""):
    names = name(node_name, 64) + name(parent, 64) + name(slot, 64)
    return struct.pack("<H", 1) + names + bytes(64 * 7)


def model_file():
    out = struct.pack("<Hi", 1, 2)
    out += struct.pack("<Hi", 1, 2) + name("arm", 64)
    out += node("shoulder", "", "grip") + node("elbow", "shoulder")
    return out + struct.pack("<Hi", 1, 0) + name("leg", 64)


def skel_def_file():
    out = struct.pack("<Hi", 1, 2)
    for d, m, member in (("walker", "arm", "upper"), ("runner", "leg", "")):
        out += struct.pack("<H", 1) + name(d, 64) + name(m, 64) + name(member, 64)
        out += bytes(64 * 63)
    return out


def member_head(version, member, vertices, faces, source="body"):
    out = struct.pack("<H", version) + name(member, 48) + name(source, 48)
    out += struct.pack("<3f", 1, 2, 3)
    for s in range(8):
        out += struct.pack("<3f", s, 0.5, -s)
    return out + struct.pack("<ii", vertices, faces)


def member_file(source="body"):
    """Two members of the source model; in a room whose objects hold it they are rebuilt."""
    out = struct.pack("<Hi", 1, 2)
    out += member_head(2, "hand", 3, 1, source) + struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    out += face([0, 1, 2]) + struct.pack("<iiii", 0, 1, 2, 1) + face([0, 1, 0xFFFE])
    out += struct.pack("<5H", 2, 4, 5, 9, 0) + struct.pack("<6f", 7, 8, 9, -1, -2, -3)
    return out + member_head(1, "foot", 1, 0, source) + struct.pack("<3fi", 4, 4, 4, 3)


def anim_record(version=3, keys=((0, 2), (120, 2))):
    """The animation "walk" of two tracks with keys at the given (slot, rotation count)."""
    out = struct.pack("<H", version) + name("walk", 64) + name("walker", 64) + name("legs", 64)
    out += struct.pack("<5i", 3000, 120, 7, 50, 2) + struct.pack("<2h", 0, 1)
    out += name("hip", 64) + name("knee", 64) + struct.pack("<i", len(keys))
    for slot, count in keys:
        out += struct.pack("<iHi", slot, 1, count) + struct.pack("<6f", slot, 0, 0, 0, 0.5, 0)
        out += b"".join(struct.pack("<3f", 0.1 * r, 0, 0) for r in range(count))
    return out + struct.pack("<i", 7) * (4 if version >= 3 else 1 if version == 2 else 0)


def anim_bank():
    return struct.pack("<Hi", 1, 3) + anim_record() + anim_record(2, ((5, 1),)) + anim_record(0, ())


def small_o3d():
    out = struct.pack("<4i", 4, 2, 2, 4) + struct.pack("<12f", 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0)
    return out + face([0, 1, 2]) + face([0, 1, 3, 2])


def light_and_model_e3d():
    light = struct.pack("<i", 2) + b"LIT\0" + struct.pack("<i", 0) + name("lamp", 48)
    light += struct.pack("<3f", 16, 16, 16)
    model = (struct.pack("<i", 1) + b"3DF\0" + struct.pack("<i", 0) + name("crate", 48) +
             struct.pack("<6f", -1, -1, -1, 1, 1, 1) + small_o3d())
    return struct.pack("<i", 2) + light + model


def instances_erm(names):
    out = struct.pack("<i", len(names))
    for i, n in enumerate(names):
        out += b"INS\0" + struct.pack("<i", 0) + name(n, 48)
        out += struct.pack("<6fi", 0, 1, 0, 512 * i, 256, 0, 1)
    return out


def three_df():
    out = struct.pack("<Hh", 0xBEEF, 4)
    for x, y, z in ((1, 2, 3), (-4, 5, 6), (7, -8, 9), (10, 11, -12)):
        out += struct.pack("<3f", z, y, x)
    out += struct.pack("<5H", 3, 0x1234, 0, 1, 2) + struct.pack("<6H", 4, 0, 0, 1, 2, 3)
    return out + struct.pack("<6H", 99, 0, 3, 2, 1, 0xFFFF) + struct.pack("<H", 0)


def map_file():
    def record(kind, uv, texture, flags, colour):
        out = struct.pack("<H", kind) + bytes(32) + struct.pack("<8i", *uv)
        return out + bytes(6) + struct.pack("<HB3xH", texture, flags, colour) + bytes(48)
    out = struct.pack("<H", 0x8001) + bytes(510)
    out += record(3, (10, 20, 30, 99, 40, 50, 60, 99), 9, 0x0B, 0xFFFF)
    out += record(4, (1, 2, 3, 4, 5, 6, 7, 8), 300, 0, 0xF800)
    return out + record(1, (0,) * 8, 55, 0x2, 0x07C0)


ASC_TEXT = (b"Named object: \"crate\"\r\nTri-mesh, Vertices: 4     Faces: 2\r\n"
            b"Mapped\nVertex list:\r\n"
            b"Vertex 0:  X:1.000000     Y:3.000000     Z:2.000000     U:0.000000     V:0.000000\r\n"
            b"Vertex 1:  X:-1.5     Y:0.25     Z:0.000000     U:1.000000     V:0.000000\r\n"
            b"Vertex 2:  X:0.000000     Y:0.000000     Z:0.000000     U:0.500000     V:0.200000\r\n"
            b"Vertex 3:  X:123456.789062     Y:-30.0     Z:2e1     U:-1.000000     V:2.000000\r\n"
            b"Face list:\r\nFace 0:  A:2     B:1     C:0     AB:1 BC:1 CA:1\r\n"
            b"Material:\"K0012\"\r\n"
            b"Smoothing:  1, 8\r\nFace 1:  A:3     B:2     C:1     AB:1 BC:1 CA:1\r\n")


def tga(width, height, depth, pixel=b"\x40\x80\xc0\xff"):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, depth, 0x20)
    return header + pixel[:depth // 8] * (width * height)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def seeds():
    """Format -> list of seeds; a seed maps each file suffix of one input to its bytes."""
    demo = {s: read(os.path.join(DATA, "rooms", "demo." + s)) for s in ROOM_SUFFIXES}
    characters = dict(demo, mdl=model_file(), mbr=member_file(), ska=skel_def_file(),
                      anb=anim_bank())
    small_room = dict(characters, e3d=light_and_model_e3d(), mbr=member_file("crate"),
                      erm=instances_erm(["crate", "lamp", "gone"]))
    banks = os.path.join(DATA, "bankdatabase", "emberstroke")
    return {
        "o3d": [{"": read(os.path.join(DATA, "editor", "lampe.o3d"))}, {"": small_o3d()}],
        "e3d": [{"": demo["e3d"]}, {"": light_and_model_e3d()}],
        "room": [demo, characters, small_room],
        "asc": [{"": ASC_TEXT}],
        "3df": [{"3df": three_df(), "map": map_file()}],
        "tga": [{"": read(os.path.join(banks, f))} for f in sorted(os.listdir(banks))[:2]] +
               [{"": tga(256, 256, 32)}, {"": tga(4, 2, 24)}],
        "mdl": [{"": model_file()}, {"": demo["mdl"]}],
        "mbr": [{"": member_file()}],
        "ska": [{"": skel_def_file()}],
        "anb": [{"": demo["anb"]}, {"": anim_bank()}],
        "ani": [{"": anim_record()}, {"": anim_record(2, ((3, 0), (2999, 2)))}],
    }

# --- Mutations


BYTES = [0, 1, 0x7F, 0x80, 0xFE, 0xFF, 0x20, 0x21, 0x40, 0x41, ord("!"), ord("@"), ord("A")]
WORDS = [0, 1, 2, 3, 4, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 64, 65, 255, 256]
DWORDS = [0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x8000, 0xFFFF, 0x10000, 64, 65,
          100000, 0x40000000]
FLOATS = [float("nan"), float("inf"), -float("inf"), 3.0e38, -3.0e38, 1e-45, -0.0, 1e9, 16777217.0]
NUMBERS = [b"0", b"-1", b"65535", b"65536", b"2147483647", b"2147483648", b"-2147483648",
           b"99999999999", b"1e38", b"1e39", b"-1e39", b"1e-50", b"nan", b"inf", b"0x10", b"+",
           b"-", b".", b"1e", b"00000001"]


def offset(rng, data, width=1):
    limit = max(len(data) - width + 1, 1)
    # Counts and headers sit near the start: favour it.
    return rng.randrange(min(limit, 64)) if rng.random() < 0.4 else rng.randrange(limit)


def put(data, at, raw):
    if at + len(raw) <= len(data):
        data[at:at + len(raw)] = raw


def mutate_once(rng, data, others):
    kind = rng.randrange(12)
    if not data:
        data.extend(rng.randbytes(rng.randrange(1, 16)))
        return
    if kind == 0:
        for _ in range(rng.randrange(1, 5)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    elif kind == 1:
        data[offset(rng, data)] = rng.choice(BYTES)
    elif kind == 2:
        put(data, offset(rng, data, 2), struct.pack("<H", rng.choice(WORDS)))
    elif kind == 3:
        put(data, offset(rng, data, 4), struct.pack("<I", rng.choice(DWORDS)))
    elif kind == 4:  # a count one off, or a few
        at = offset(rng, data, 4)
        if at + 4 <= len(data):
            value = struct.unpack_from("<i", data, at)[0] + rng.choice([-2, -1, 1, 2, 1000])
            put(data, at, struct.pack("<i", max(min(value, 2**31 - 1), -2**31)))
    elif kind == 5:
        put(data, offset(rng, data, 4), struct.pack("<f", rng.choice(FLOATS)))
    elif kind == 6:
        del data[rng.randrange(len(data) + 1):]
    elif kind == 7:
        at = rng.randrange(len(data))
        del data[at:at + rng.randrange(1, 80)]
    elif kind == 8:
        at = rng.randrange(len(data))
        piece = data[at:at + rng.randrange(1, 200)]
        where = rng.randrange(len(data) + 1)
        data[where:where] = piece
    elif kind == 9:
        where = rng.randrange(len(data) + 1)
        data[where:where] = rng.randbytes(rng.randrange(1, 16))
    elif kind == 10 and others:  # splice with another seed of the same format
        other = rng.choice(others)
        if other:
            cut, at = rng.randrange(len(data)), rng.randrange(len(other))
            data[cut:] = other[at:]
    else:
        mutate_text(rng, data)


def mutate_text(rng, data):
    """Token-level changes for the text format (harmless noise for the others)."""
    digits = [chr(c).isdigit() for c in data]
    starts = [i for i in range(len(data)) if digits[i] and (i == 0 or not digits[i - 1])]
    if starts and rng.random() < 0.7:
        at = rng.choice(starts)
        end = at
        while end < len(data) and chr(data[end]) in "0123456789.eE+-":
            end += 1
        data[at:end] = rng.choice(NUMBERS)
        return
    lines = bytes(data).split(b"\n")
    i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
    if rng.random() < 0.5:
        lines.insert(j, lines[i])
    else:
        del lines[i]
    data[:] = b"\n".join(lines)


def mutate(rng, seed, pool):
    files = dict(seed)
    target = rng.choice(sorted(files))
    data = bytearray(files[target])
    others = [s.get(target, b"") for s in pool]
    for _ in range(1 + min(int(rng.expovariate(0.8)), 7)):
        mutate_once(rng, data, others)
    files[target] = bytes(data)
    return files

# --- Running


def layout(fmt, folder, files):
    """Writes the input's files; returns the tool's IN and OUT arguments."""
    if fmt == "room":
        base, out = os.path.join(folder, "in."), os.path.join(folder, "out.")
    elif fmt == "3df":
        base, out = os.path.join(folder, "in"), os.path.join(folder, "out.o3d")
    else:
        base, out = os.path.join(folder, "in." + fmt), os.path.join(folder, "out." + fmt)
    for suffix, data in files.items():
        with open(base + ("." + suffix if fmt == "3df" else suffix), "wb") as f:
            f.write(data)
    return base, out


def run_tool(args, fmt, source, target):
    try:
        done = subprocess.run([args.tool, fmt, source, target], capture_output=True,
                              timeout=args.timeout, env=args.env)
        return done.returncode, done.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired as e:
        return "timeout", (e.stderr or b"").decode(errors="replace")


def fault_of(code, stderr):
    if code == "timeout":
        return "timeout"
    if "Sanitizer" in stderr or "runtime error" in stderr:
        return "sanitizer"
    if code not in (0, 1):
        return f"exit {code}"
    if code == 1 and not stderr.strip():
        return "silent refusal"
    return None


def one_run(args, fmt, index, seed_list):
    rng = random.Random(f"{args.seed}:{fmt}:{index}")
    files = mutate(rng, rng.choice(seed_list), seed_list)
    with tempfile.TemporaryDirectory(dir=args.work) as folder:
        source, target = layout(fmt, folder, files)
        code, stderr = run_tool(args, fmt, source, target)
        fault = fault_of(code, stderr)
        # What was written must read back (the .3df result is an object file).
        if fault is None and code == 0 and fmt != "tga":
            again = "o3d" if fmt == "3df" else fmt
            back = os.path.join(folder, "back." if fmt == "room" else "back." + again)
            code2, stderr = run_tool(args, again, target, back)
            if code2 != 0:
                fault = "output refused: " + (fault_of(code2, stderr) or "exit 1")
        if fault is None:
            return code, None
        keep = os.path.join(args.out, "faults", f"{fmt}-{index}")
        os.makedirs(keep, exist_ok=True)
        for suffix, data in files.items():
            with open(os.path.join(keep, "in" + ("." + suffix if suffix else "")), "wb") as f:
                f.write(data)
        with open(os.path.join(keep, "stderr.txt"), "w") as f:
            f.write(f"{fault}\n{stderr}")
        return code, fault


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", default=os.path.join(ROOT, "build-asan", "tests", "roundtrip",
                                                       "tarvel-roundtrip"))
    parser.add_argument("--formats", default="o3d,e3d,room,asc,3df,tga,mdl,mbr,ska,anb,ani")
    parser.add_argument("--runs", type=int, default=3000, help="runs per format")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=5)
    parser.add_argument("--memory-mb", type=int, default=2048, help="largest resident size")
    # The seeds are small: one block this large can only come from a count taken on trust.
    parser.add_argument("--allocation-mb", type=int, default=256, help="largest single allocation")
    parser.add_argument("--seed", default="tarvel")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "tarvel-fuzz"))
    args = parser.parse_args()
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"no round-trip tool at {args.tool}: run scripts/build.sh --sanitize first")
    # Sanitizer reports get exit codes of their own: 1 is the tool's refusal.
    limit = f"max_allocation_size_mb={args.allocation_mb}:hard_rss_limit_mb={args.memory_mb}"
    args.env = dict(
        os.environ,
        ASAN_OPTIONS=f"detect_leaks=1:exitcode=86:allocator_may_return_null=0:{limit}",
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87",
        LSAN_OPTIONS=f"suppressions={ROOT}/tests/lsan.supp:print_suppressions=0:exitcode=88")
    args.work = os.path.join(args.out, "work")
    for folder in (args.work, os.path.join(args.out, "faults")):
        shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(args.work)
    all_seeds = seeds()
    total = 0
    with ThreadPoolExecutor(args.jobs) as pool:
        for fmt in args.formats.split(","):
            results = list(pool.map(lambda i: one_run(args, fmt, i, all_seeds[fmt]),
                                    range(args.runs)))
            read = sum(1 for code, fault in results if code == 0 and not fault)
            refused = sum(1 for code, fault in results if code == 1 and not fault)
            faults = [fault for _, fault in results if fault]
            total += len(faults)
            print(f"{fmt}: {len(results)} runs, {read} read and written, {refused} refused, "
                  f"{len(faults)} faults", flush=True)
            for kind in sorted(set(faults)):
                print(f"    {faults.count(kind)} x {kind}", flush=True)
    print(f"faults kept in {args.out}/faults" if total else "no faults")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
