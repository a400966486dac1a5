#!/usr/bin/env python3
"""Checks that a linked program holds AVX instructions only in the AVX2 and AVX-512 builds of the
fillers.

The fillers are compiled once for each instruction set, and a wide build is called only on
processors that run it. Were an inline function of a shared header compiled in a wide source and
then kept by the linker for every caller, baseline code would reach AVX instructions and fail on a
processor without them. Every function whose name is outside the wide builds' namespaces must
therefore be free of VEX- and EVEX-encoded instructions (their mnemonics start with "v", or "k" for
the mask registers), and each wide build must be there.

    simd_confined.py <program>
"""

import re
import subprocess
import sys

ALLOWED = ("spanfill::isa_avx2::", "spanfill::isa_avx512::")


def main():
    listing = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", sys.argv[1]],
                             check=True, capture_output=True, text=True).stdout
    header = re.compile(r"^[0-9a-f]+ <(.*)>:$")
    instruction = re.compile(r"^\s+[0-9a-f]+:\s+([vk][a-z0-9]+)\s")
    function, allowed, found, leaks = None, None, {name: 0 for name in ALLOWED}, {}
    for line in listing.splitlines():
        match = header.match(line)
        if match:
            function = match.group(1)
            allowed = next((name for name in ALLOWED if name in function), None)
            continue
        match = instruction.match(line)
        if match and function:
            if allowed:
                found[allowed] += 1
            else:
                leaks.setdefault(function, match.group(1))
    for function, mnemonic in leaks.items():
        print(f"AVX instruction {mnemonic} outside the wide fillers, in {function}")
    missing = [name for name, count in found.items() if count == 0]
    for name in missing:
        print(f"no fillers of {name} found in the program")
    return 1 if leaks or missing else 0


if __name__ == "__main__":
    sys.exit(main())
