#!/usr/bin/env python3
"""Checks that a linked program holds AVX instructions only in the AVX-512 build of the fillers.

The fillers are compiled twice, and the AVX-512 build is called only on processors that have it.
Were an inline function of a shared header compiled in the AVX-512 source and then kept by the
linker for every caller, baseline code would reach AVX instructions and fail on a processor
without them. Every function whose name is outside the AVX-512 namespaces must therefore be free of
VEX- and EVEX-encoded instructions (their mnemonics start with "v", or "k" for the mask
registers).

    avx512_confined.py <program>
"""

import re
import subprocess
import sys

ALLOWED = ("spanfill::avx512::", "spanfill::isa_avx512::")


def main():
    listing = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", sys.argv[1]],
                             check=True, capture_output=True, text=True).stdout
    header = re.compile(r"^[0-9a-f]+ <(.*)>:$")
    instruction = re.compile(r"^\s+[0-9a-f]+:\s+([vk][a-z0-9]+)\s")
    function, allowed, found, leaks = None, False, 0, {}
    for line in listing.splitlines():
        match = header.match(line)
        if match:
            function = match.group(1)
            allowed = any(name in function for name in ALLOWED)
            continue
        match = instruction.match(line)
        if match and function:
            if allowed:
                found += 1
            else:
                leaks.setdefault(function, match.group(1))
    for function, mnemonic in leaks.items():
        print(f"AVX instruction {mnemonic} outside the AVX-512 fillers, in {function}")
    if found == 0:
        print("no AVX-512 fillers found in the program")
    return 1 if leaks or found == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
