#!/usr/bin/env python3
"""Writes the fuzz targets' dictionaries (fuzz/level.dict, fuzz/scenario.dict, fuzz/moment.dict): the words
a fuzzer would take long to guess. Run from anywhere; commit the output.

The words come from the sources and the shipped files: every component type, field and
operation name in a `ComponentType::Builder` table, every key and string of the shipped
levels, every scenario command."""

import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = [p for d in ("core", "search", "scanner", "controls", "economy", "ads", "audio", "flow", "host", "app")
           for p in sorted((ROOT / d).rglob("*.cpp"))]
LEVELS = sorted((ROOT / "levels").glob("*.json")) + sorted((ROOT / "tests" / "scenarios" / "levels").glob("*.json"))


def source_words():
    types, members = set(), set()
    for path in SOURCES:
        text = path.read_text()
        types.update(re.findall(r'Builder<\w+>\("([^"]+)"\)', text))
        members.update(re.findall(r'\.(?:Field|Private|Property|Operation)\("([^"]+)"', text))
    return types, members


def level_words():
    keys, strings = set(), set()

    def walk(v):
        if isinstance(v, dict):
            for k, x in v.items():
                keys.add(k)
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)
        elif isinstance(v, str) and len(v) <= 40:
            strings.add(v)

    for path in LEVELS:
        walk(json.loads(path.read_text()))
    return keys, strings


def commands():
    found = set()
    for path in sorted((ROOT / "app" / "lib").glob("scenario*.cpp")):
        found.update(re.findall(r'(?:AddCommand|RegisterScenarioCommand)\("([^"]+)"', path.read_text()))
    return found


def entry(word):
    escaped = "".join(c if 0x20 <= ord(c) < 0x7F and c not in '"\\' else "\\x%02x" % ord(c) for c in word)
    return '"' + escaped + '"'


def write(name, words, header):
    lines = ["# " + header, "# Written by tools/make_fuzz_dicts.py; do not edit by hand."]
    lines += sorted(entry(w) for w in words)
    (ROOT / "fuzz" / name).write_text("\n".join(lines) + "\n")


def main():
    types, members = source_words()
    keys, strings = level_words()
    json_tokens = {"{", "}", "[", "]", ":", ",", "null", "true", "false", "-0", "1e308", "1e309", "-1e400",
                   "2147483648", "-2147483649", "1.5", "\\u0000", "\\\"", "$"}
    quoted = {'"%s"' % w for w in types | members | keys | strings}
    write("level.dict", json_tokens | quoted, "Level files: JSON, the level format's keys, type and field names.")

    scenario = commands() | types | members | json_tokens | {
        ":memory:", "levels/spine.json", "tests/scenarios/levels/ads.json", "tests/scenarios/levels/audio.json",
        "tests/scenarios/levels/runner_smoke.json", "\n", " ", "#", "\"", "missing", "info", "warning", "error",
        ".active", ".enabled", ".activeInHierarchy"}
    scenario |= {s for s in strings if "/" in s}  # object paths
    write("scenario.dict", scenario, "Scenario scripts: commands, type, field and operation names, paths.")

    # Stored moments: decimal 64-bit values; the edges of the local bit, of 2^62 and of the date range.
    moment = {"-", "0", "9", "-9223372036854775808", "9223372036854775807", "-8584464835854775808",
              "4611686018427387904", "4611686018427387903", "3155378975999999999", "864000000000", "+", " "}
    write("moment.dict", moment, "Stored moments of time-based rewards: decimal 64-bit values and their edges.")


if __name__ == "__main__":
    main()
