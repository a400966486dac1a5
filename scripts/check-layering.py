#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, when a library links one
of a layer above its own, or when Qt is used where Qt has no place.

Layers, lowest first: platform, foundation, engine, scene, character, editor; voice/ stands with
the editor. A file may include headers of its own layer and of the layers below it, and a library
or program may link the libraries of its own layer and of the layers below it. Qt is for the
editor, voice and the platform's Qt backend (platform/qt/) only. The input state (the editor's
record of the mouse and modifiers, the key-state table) is read by the editor and voice only: the
layers below are handed the input they act on as values. Within the editor, only the input hook,
the record itself, the frame loop (which hands each frame its input) and the room palette (which
emulates held keys) include the record: the edit modes take their input as a value. Within the folders that are kept free
of circles (the editor's), no file reaches back through includes to one that reaches it: a small
interface declared by the lower side breaks such a circle. Run from anywhere; it reads the
repository the script lives in.
"""

import pathlib
import re
import sys

LAYERS = ["platform", "foundation", "engine", "scene", "character", "editor"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
RANK["voice"] = RANK["editor"]
QT_ALLOWED = ("editor/", "voice/", "platform/qt/")
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INPUT_STATE = {"editor/InputState.h", "platform/KeyState.h"}
INPUT_STATE_ALLOWED = ("editor/", "voice/", "platform/")
INPUT_RECORD = "editor/InputState.h"
INPUT_RECORD_ALLOWED = {
    "editor/InputHook.cpp",
    "editor/InputHook.h",
    "editor/InputState.cpp",
    "editor/InputState.h",
    "editor/FrameLoop.cpp",
    "editor/FrameLoop.h",
    "editor/RoomPalette.cpp",
    "editor/RoomPalette.h",
}
CIRCLE_FREE = ("editor",)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z0-9]*(\.h)?$)")
TARGET = re.compile(r"\badd_(?:library|executable)\(\s*([A-Za-z0-9_]+)")
LINKS = re.compile(r"\btarget_link_libraries\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)


def rank(path):
    """The layer of a file or an included header, by its path from the repository's root."""
    return RANK.get(path.split("/", 1)[0])


def cmake_files(root):
    for top in RANK:
        folder = root / top
        if folder.is_dir():
            yield from sorted(folder.rglob("CMakeLists.txt"))


def link_problems(root):
    """Libraries and programs that link a library of a layer above the folder that builds them."""
    layer_of = {}
    for path in cmake_files(root):
        relative = path.relative_to(root).as_posix()
        for name in TARGET.findall(path.read_text(encoding="utf-8")):
            layer_of[name] = rank(relative)
    for path in cmake_files(root):
        relative = path.relative_to(root).as_posix()
        own = rank(relative)
        for target, linked in LINKS.findall(path.read_text(encoding="utf-8")):
            for library in linked.split():
                theirs = layer_of.get(library)
                if theirs is not None and theirs > own:
                    yield f"{relative}: {target} links {library}, a library of a layer above its own"


def include_problems(root):
    for top in RANK:
        folder = root / top
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            own = rank(relative)
            qt_allowed = relative.startswith(QT_ALLOWED)
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(2)
                if match.group(1) == '"':
                    theirs = rank(header)
                    if theirs is not None and theirs > own:
                        yield f"{relative}:{number}: includes {header}, from a layer above its own"
                    elif header.startswith(QT_ALLOWED) and not qt_allowed:
                        yield f"{relative}:{number}: includes {header}, which brings Qt"
                    elif header in INPUT_STATE and not relative.startswith(INPUT_STATE_ALLOWED):
                        yield f"{relative}:{number}: includes {header}, the input state"
                    elif header == INPUT_RECORD and relative not in INPUT_RECORD_ALLOWED:
                        yield (
                            f"{relative}:{number}: includes {header}, the input hook's record: "
                            "take the input as a value (CmodeInput)"
                        )
                elif not qt_allowed and QT_HEADER.match(header):
                    yield f"{relative}:{number}: includes the Qt header <{header}>"


def include_graph(root, folder):
    """Includes between the units of a folder. A unit is a header with its sources: the .cpp of
    the same name and those whose names extend it (RoomMode.cpp, RoomModeDrawing.cpp)."""
    files = [p for p in sorted((root / folder).rglob("*")) if p.suffix in SOURCES and p.is_file()]
    stems = {p.relative_to(root).with_suffix("").as_posix() for p in files if p.suffix == ".h"}

    def unit(stem):
        owners = [h for h in stems if stem.startswith(h)]
        return max(owners, key=len) if owners else stem

    graph = {}
    for path in files:
        own = unit(path.relative_to(root).with_suffix("").as_posix())
        edges = graph.setdefault(own, set())
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1) == '"' and match.group(2).startswith(folder + "/"):
                theirs = unit(match.group(2).rsplit(".", 1)[0])
                if theirs != own:
                    edges.add(theirs)
    return graph


def circles(graph):
    """The groups of units that reach each other (strongly connected, more than one unit)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def circle_problems(root):
    for folder in CIRCLE_FREE:
        for group in circles(include_graph(root, folder)):
            yield f"{folder}: a circle of includes between {', '.join(group)}"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    found = (
        list(include_problems(root)) + list(link_problems(root)) + list(circle_problems(root))
    )
    for problem in found:
        print(problem, file=sys.stderr)
    if found:
        print(
            f"layering: {len(found)} include(s), link(s) or circle(s) break the layering",
            file=sys.stderr,
        )
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
