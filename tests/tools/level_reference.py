#!/usr/bin/env python3
"""Reference reading of the random level generator, written apart from the C++ one.

It lays out the 48 x 48 level map from a given state of the editor's 15-bit random generator,
and writes what it finds as text fixtures that the scene tests compare the C++ generator with.
Run with --check (what the test command does) to confirm the committed fixtures still agree with
this reading, or with --write to make them again.

    level_reference.py --check <fixture folder>
    level_reference.py --write <fixture folder>
"""

import sys

SIDE = 48
EMPTY = 0
OUTSIDE = 256
DOOR = 257
TABLE_SIZE = 128

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


class Random15:
    """state = state * 214013 + 2531011 (32 bits); a draw is bits 16..30 of the new state."""

    def __init__(self, state):
        self.state = state & 0xFFFFFFFF
        self.draws = 0

    def __call__(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        self.draws += 1
        return (self.state >> 16) & 0x7FFF


class Level:
    def __init__(self, rand):
        self.rand = rand
        self.corridor_chance = 50
        self.extra_length = 5
        self.map = [[EMPTY] * SIDE for _ in range(SIDE)]
        self.rooms = []  # [kind, height, first row, first column, last row, last column]

    @staticmethod
    def value_at(grid, row, column):
        if 0 <= row < SIDE and 0 <= column < SIDE:
            return grid[row][column]
        return 0

    def generate(self, corridor_chance, extra_length):
        self.corridor_chance = corridor_chance
        self.extra_length = extra_length
        self.rooms = []
        self.map = [[EMPTY] * SIDE for _ in range(SIDE)]
        self.place(1000, 1, 20, 20, 28, 28)
        self.mark_outside()
        self.grow()

    def mark_outside(self):
        before = [row[:] for row in self.map]
        for r in range(SIDE):
            for c in range(SIDE):
                if before[r][c] != 0:
                    continue
                lonely = True
                for dr in (-1, 0, 1):
                    for dc in (-1, 0, 1):
                        if (dr or dc) and self.value_at(before, r + dr, c + dc) != 0:
                            lonely = False
                if lonely:
                    self.map[r][c] = OUTSIDE

    def grow(self):
        # Upwards into lower rows, then leftwards into lower columns; each judged on a copy.
        before = [row[:] for row in self.map]
        for r in range(2, 47):
            for c in range(1, 47):
                v = before[r][c]
                if 1 <= v <= 255 and all(
                    self.value_at(before, rr, cc) == 0
                    for rr in (r - 1, r - 2)
                    for cc in (c - 1, c, c + 1)
                ):
                    self.map[r - 1][c] = v
        before = [row[:] for row in self.map]
        for r in range(1, 47):
            for c in range(2, 47):
                v = before[r][c]
                if 1 <= v <= 255 and all(
                    self.value_at(before, rr, cc) == 0
                    for cc in (c - 1, c - 2)
                    for rr in (r - 1, r, r + 1)
                ):
                    self.map[r][c - 1] = v

    def fits(self, r0, c0, r1, c1):
        for bound in (r0, c0, r1, c1):
            if bound < 1 or bound > 46:
                return False
        for r in range(r0 - 1, r1 + 2):
            for c in range(c0 - 1, c1 + 2):
                if self.map[r][c] != 0:
                    return False
        return True

    def place(self, depth, kind, r0, c0, r1, c1):
        if depth - 1 < 0:
            return False
        if not self.fits(r0, c0, r1, c1):
            return False
        if len(self.rooms) >= TABLE_SIZE:
            return False
        value = len(self.rooms) + 1
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                self.map[r][c] = value
        self.rooms.append([kind, 0, r0, c0, r1, c1])
        self.rand()

        if r1 - r0 + 1 >= 7 and c1 - c0 + 1 >= 7:
            a = self.rand()
            if (a * 2) // 32767 == 0:
                b = self.rand()
                for r in range(r0 + 1, r1):
                    for c in range(c0 + 1, c1):
                        self.map[r][c] = 0
                if (b * 100) // 32767 <= 30:
                    if self.place(1, 2, r0 + 2, c0 + 2, r1 - 2, c1 - 2):
                        doors = (self.rand() * 2) // 32767 + 1
                        for _ in range(doors):
                            side = (self.rand() * 3) // 32767
                            if side == 0:
                                cell = (r1 - 1, (c0 + c1) // 2)
                            elif side == 1:
                                cell = (r0 + 1, (c0 + c1) // 2)
                            elif side == 2:
                                cell = ((r0 + r1) // 2, c0 + 1)
                            else:
                                cell = ((r0 + r1) // 2, c1 - 1)
                            self.map[cell[0]][cell[1]] = DOOR

        tried = set()
        while len(tried) < 4:
            direction = self.rand() & 3
            if direction in tried:
                continue
            tried.add(direction)
            g = self.rand()
            h = self.rand()
            corridor = (h * 100) // 32767 <= self.corridor_chance
            extra = 0
            if not corridor:
                extra = self.rand() // 32767
            length = (g * self.extra_length) // 32767
            if direction in (0, 1):
                middle = (c0 + c1) // 2
                if corridor:
                    nc0, nc1 = middle, middle
                else:
                    nc0, nc1 = c0, c1 + extra
                if direction == 0:
                    nr0, nr1 = r0 - 5 - length, r0 - 2
                    door = (r0 - 1, (nc0 + nc1) // 2)
                else:
                    nr0, nr1 = r1 + 2, r1 + 5 + length
                    door = (r1 + 1, (nc0 + nc1) // 2)
            else:
                middle = (r0 + r1) // 2
                if corridor:
                    nr0, nr1 = middle, middle
                else:
                    nr0, nr1 = r0, r1 + extra
                if direction == 2:
                    nc0, nc1 = c0 - 5 - length, c0 - 2
                    door = ((nr0 + nr1) // 2, c0 - 1)
                else:
                    nc0, nc1 = c1 + 2, c1 + 5 + length
                    door = ((nr0 + nr1) // 2, c1 + 1)
            neighbour_kind = 0 if corridor else 1
            if self.place(depth - 1, neighbour_kind, nr0, nc0, nr1, nc1):
                self.map[door[0]][door[1]] = DOOR if neighbour_kind == 1 else value
        return True


def cell_text(v):
    """Two characters a cell: ".." empty, "  " outside, "++" door, a room's value in base 36."""
    if v == EMPTY:
        return ".."
    if v == OUTSIDE:
        return "  "
    if v == DOOR:
        return "++"
    return DIGITS[v // 36] + DIGITS[v % 36]


def block_flags(level):
    """The side flags each map cell's block-grid cell takes: 3 (wall with its floor) from
    neighbouring room heights for an empty cell, 2 (floor) for a room, corridor or door cell."""
    wall_floor, floor = 3, 2
    flags = [[0] * SIDE for _ in range(SIDE)]
    for r in range(SIDE):
        for c in range(SIDE):
            v = level.map[r][c]
            if v == EMPTY:
                heights = [
                    level.rooms[n - 1][1]
                    for dr in (-1, 0, 1)
                    for dc in (-1, 0, 1)
                    for n in [Level.value_at(level.map, r + dr, c + dc)]
                    if 1 <= n <= 255
                ]
                low = min(heights) if heights else 1000
                high = max(heights) if heights else 0
                if low <= high:
                    flags[r][c] |= wall_floor
            elif v != OUTSIDE:
                flags[r][c] |= floor
    return flags


def describe(start, rand_before, level):
    lines = ["start %d" % start, "draws %d" % rand_before, "rooms %d" % len(level.rooms)]
    for room in level.rooms:
        lines.append("%d %d %d %d %d %d" % tuple(room))
    lines.append("map")
    for row in level.map:
        lines.append("".join(cell_text(v) for v in row))
    return "\n".join(lines) + "\n"


# (fixture name, state before the first generation, generations run in a row from it)
CASES = [
    ("level-state1", 1, 3),
    ("level-seed186", 186, 1),  # three inner rooms with two doors each
    ("level-seedDEADBEEF", 0xDEADBEEF, 1),
]


def fixtures():
    out = {}
    for name, start, generations in CASES:
        rand = Random15(start)
        for g in range(generations):
            level = Level(rand)
            state = rand.state
            before = rand.draws
            level.generate(50, 5)
            suffix = "" if generations == 1 else "-%d" % (g + 1)
            out[name + suffix + ".txt"] = describe(state, rand.draws - before, level)
            if start == 1 and g == 0:
                flags = block_flags(level)
                out[name + "-grid.txt"] = "".join(
                    "".join(str(f) for f in row) + "\n" for row in flags
                )
    return out


def main(argv):
    if len(argv) != 3 or argv[1] not in ("--check", "--write"):
        sys.stderr.write(__doc__)
        return 2
    folder = argv[2]
    made = fixtures()
    if argv[1] == "--write":
        for name, text in made.items():
            with open("%s/%s" % (folder, name), "w", newline="\n") as f:
                f.write(text)
        return 0
    bad = 0
    for name, text in made.items():
        try:
            with open("%s/%s" % (folder, name), newline="") as f:
                stored = f.read()
        except OSError as error:
            sys.stderr.write("%s: %s\n" % (name, error))
            bad += 1
            continue
        if stored != text:
            sys.stderr.write("%s differs from the reference generator's output\n" % name)
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
