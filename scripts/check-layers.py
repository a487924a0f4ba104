#!/usr/bin/env python3
"""Checks that every #include "..." of the tree points down the layer order.

Each source file and each header it includes belongs to a layer (the folder
it lies in, LAYERS below). A file may include a header of its own layer or of
a layer its layer stands on (BELOW, followed through). Test support (the
files under a tests/ or testing/ folder) may be included only by test
support, of its own layer or of a layer above it; a file of a tests/ or
testing/ folder may include what its layer may include and that test support.
bench/ and fuzz/ are harnesses over the whole program: they may include every
layer and its test support.

The README's Layout section gives the same order in words; keep them alike.

Usage: check-layers.py [SOURCE_ROOT]   (default: the tree this script is in)
Prints each include against the order and exits 1 when there is one.
"""

import os
import re
import sys

# Folder (relative to the source root, longest match wins) -> layer.
LAYERS = {
    "platform/rtl": "rtl",
    "platform/outside/Pelmora": "Pelmora",
    "platform/data": "data",
    "platform/dbf": "dbf",
    "platform/vcl": "vcl",
    "platform/ora": "ora",
    "platform/xls": "xls",
    "platform/outside/OvxRes": "OvxRes",
    "platform/outside/Trelby": "Trelby",
    "platform/outside/OvxComponents": "OvxComponents",
    "platform/outside/OutsideLib.h": "Dastrel",
    "platform/outside/Dastrel": "Dastrel",
    "platform/outside/HostContract": "HostContract",
    "platform/outside/testing": "outside",
    "platform/outside/tests": "outside",
    "server": "server",
    "Source/ComUnits": "ComUnits",
    "Source/FormReposit": "FormReposit",
    "QEL_FormReposit": "QEL_FormReposit",
    "ComDBForm": "ComDBForm",
    "R_Pos": "R_Pos",
    "R_Cards": "R_Cards",
    "R_Amount": "R_Amount",
    "R_Export": "R_Export",
    "host": "host",
    "bench": "harness",
    "fuzz": "harness",
}

# Layer -> the layers right below it (what it may include besides itself).
PLATFORM = ["rtl", "Pelmora", "data", "dbf", "vcl", "ora", "xls",
            "OvxRes", "Trelby", "OvxComponents", "Dastrel", "HostContract", "outside"]
PLUGINS = ["R_Pos", "R_Cards", "R_Amount", "R_Export"]
BELOW = {
    "rtl": [],
    "Pelmora": ["rtl"],
    "data": ["rtl"],
    "dbf": ["rtl"],
    "vcl": ["data", "Pelmora"],
    "ora": ["data"],
    "xls": ["data"],
    "OvxRes": [],
    "Trelby": ["vcl"],
    "OvxComponents": ["vcl"],
    "Dastrel": ["vcl", "xls"],
    "HostContract": ["vcl"],
    # The tests of the outside libraries, over all of them.
    "outside": ["OvxRes", "Trelby", "OvxComponents", "Dastrel", "HostContract"],
    "server": ["ora"],
    "ComUnits": PLATFORM,
    "FormReposit": ["ComUnits"],
    "QEL_FormReposit": ["FormReposit"],
    "ComDBForm": ["QEL_FormReposit"],
    "R_Pos": ["ComDBForm"],
    "R_Cards": ["ComDBForm"],
    "R_Amount": ["ComDBForm"],
    "R_Export": ["ComDBForm"],
    "host": PLATFORM + ["server"],
    "harness": PLUGINS + ["host", "server"],
}

# The tests of a subsystem or plug-in may also make a database through the
# server; the host's tests build small plug-ins over the subsystems for the
# console to load.
TESTS_ALSO = {layer: ["server"] for layer in
              ["ComUnits", "FormReposit", "QEL_FormReposit", "ComDBForm"] + PLUGINS}
TESTS_ALSO["host"] = ["QEL_FormReposit"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
SKIPPED_FOLDERS = {".git", "build"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def below(layer, extra=()):
    """Every layer that `layer` stands on, itself included."""
    seen = set()
    todo = [layer, *extra]
    while todo:
        current = todo.pop()
        if current in seen:
            continue
        seen.add(current)
        todo.extend(BELOW[current])
    return seen


def layer_of(relative):
    parts = relative.split("/")
    for end in range(len(parts), 0, -1):
        layer = LAYERS.get("/".join(parts[:end]))
        if layer:
            return layer
    return None


def is_test_support(relative):
    return any(part in ("tests", "testing") for part in relative.split("/")[:-1])


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders
                               if s not in SKIPPED_FOLDERS and not s.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def include_folders(files):
    """The folders an include is looked up in after the including file's own:
    the source root, platform/ and platform/outside/, and every folder that
    holds a source file (the build adds the libraries' folders)."""
    folders = ["", "platform", "platform/outside"]
    seen = set(folders)
    for relative in files:
        folder = os.path.dirname(relative)
        if folder not in seen:
            seen.add(folder)
            folders.append(folder)
    return folders


def resolve(including, name, folders, known):
    """The files an include may name: the one beside the including file, else
    every match in the include folders (more than one: the include is unclear)."""
    own = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if own in known:
        return [own]
    candidates = (os.path.normpath(os.path.join(folder, name)).replace(os.sep, "/") for folder in folders)
    return sorted({candidate for candidate in candidates if candidate in known})


def violations(root):
    files = list(source_files(root))
    known = set(files)
    folders = include_folders(files)
    found = []
    for relative in files:
        layer = layer_of(relative)
        if layer is None:
            found.append(f"{relative}: lies in no layer (add its folder to scripts/check-layers.py)")
            continue
        testing = is_test_support(relative)
        allowed = below(layer, TESTS_ALSO.get(layer, []) if testing else ())
        if layer == "harness":
            testing = True
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                targets = resolve(relative, match.group(1), folders, known)
                where = f"{relative}:{number}: {layer}"
                if not targets:
                    continue  # a generated file (.moc) or a header of another library
                if len(targets) > 1:
                    found.append(f"{where} includes \"{match.group(1)}\", which names {', '.join(targets)}: "
                                 "give its folder")
                    continue
                target = targets[0]
                target_layer = layer_of(target)
                if target_layer not in allowed:
                    found.append(f"{where} includes {target} of layer {target_layer}")
                elif is_test_support(target) and not testing:
                    found.append(f"{where} includes test support {target}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layer order (README.md, Layout)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
