#!/usr/bin/env python3
"""Writes the per-version metadata files and the stand-in library's model.

Reads forms.def and reports.def (beside this script) and writes
  data/formsNN.xml, data/reportsNN.xml           read by the program at activation
  data/languages.xml                             the label languages the settings offer
  standin/metadata/generated/standin_metadata.h  the stand-in library's model
so that both always describe the same numbers and names.

  generate.py            write the files
  generate.py --check    compare what would be written with the files on disk
                         (exit status 1 and the names of differing files)
  generate.py --out DIR  write below DIR instead of the source tree
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

PLAIN_TYPES = {"TEXT": 3, "BOOLEAN": 1, "NUMBER": 2, "OBJECT": 4, "DATE": 5, "NBOOLEAN": 6}
FORMS_TYPES = ("TEXT", "BOOLEAN", "NUMBER", "OBJECT")
ROS_TYPES = ("UB4", "UB2", "SB4", "SB2", "UB1", "SB1", "BOOL", "VARCHAR", "TEXT", "TLONG", "BINARY")

FORMS_PROPERTY_ROWS = 1001
FORMS_OBJECT_ROWS = 256
REPORTS_PROPERTY_ROWS = 1001
REPORTS_OBJECT_ROWS = 201


class SourceError(Exception):
    pass


# ------------------------------------------------------------------ shared parsing


class Source:
    """Lines of one .def file with their numbers, comments and blank lines removed."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                raw = raw.rstrip("\n")
                self.lines.append((number, raw))

    def fail(self, number, message):
        raise SourceError(f"{os.path.basename(self.path)}:{number}: {message}")


def strip_comment(text):
    pos = text.find("#")
    return text if pos < 0 else text[:pos]


class Versions:
    def __init__(self):
        self.keys = []
        self.codes = {}
        self.files = {}

    def add(self, key, code, file):
        self.keys.append(key)
        self.codes[key] = code
        self.files[key] = file

    def index(self, key):
        if key not in self.codes:
            raise ValueError(f"unknown version {key!r}")
        return self.keys.index(key)

    def matching(self, selector):
        """Versions named by KEY, KEY-, -KEY or KEY-KEY."""
        if "-" in selector:
            low, high = selector.split("-", 1)
            first = self.index(low) if low else 0
            last = self.index(high) if high else len(self.keys) - 1
            return set(self.keys[first:last + 1])
        return {self.keys[self.index(selector)]}


def split_labels(text, languages):
    """'A | B ; C | D' -> ([A, B], [C, D]); missing languages are None."""
    parts = [p.strip() for p in text.split(" ; ")] if text else []
    result = []
    for part in parts:
        labels = [l.strip() for l in part.split(" | ")]
        if len(labels) > len(languages):
            raise ValueError("more labels than languages")
        labels += [None] * (len(languages) - len(labels))
        result.append([l if l else None for l in labels])
    return result


def head_and_labels(line):
    if " : " in line:
        head, labels = line.split(" : ", 1)
        return head.split(), labels.strip()
    if line.rstrip().endswith(" :"):
        return line.rstrip()[:-2].split(), ""
    return line.split(), None


class Presence:
    """since=/until= options: the versions an entry exists in."""

    def __init__(self, versions, options):
        self.versions = set(versions.keys)
        since = options.pop("since", None)
        until = options.pop("until", None)
        if since:
            self.versions &= versions.matching(since + "-")
        if until:
            self.versions &= versions.matching("-" + until)

    def __contains__(self, key):
        return key in self.versions


class Numbers:
    """'274@50,9': a number per version, the plain one for every version not named."""

    def __init__(self, versions, text):
        self.default = None
        self.specific = []
        for item in text.split(","):
            if "@" in item:
                value, selector = item.split("@", 1)
                self.specific.append((versions.matching(selector), int(value)))
            else:
                if self.default is not None:
                    raise ValueError("two numbers without a version")
                self.default = int(item)

    def of(self, key):
        for keys, value in self.specific:
            if key in keys:
                return value
        if self.default is None:
            raise ValueError(f"no number for version {key}")
        return self.default


def split_options(words):
    """Separates key=value words (and bare flags from the given set) from the rest."""
    options, rest = {}, []
    for word in words:
        if "=" in word:
            key, value = word.split("=", 1)
            options[key] = value
        else:
            rest.append(word)
    return options, rest


def parse_common(source, number, words, versions, languages):
    keyword = words[0]
    if keyword == "version":
        options, rest = split_options(words[1:])
        if len(rest) != 1 or "code" not in options or "file" not in options:
            source.fail(number, "version KEY code=N file=NAME expected")
        versions.add(rest[0], int(options["code"]), options["file"])
        return True
    if keyword == "language":
        if len(words) not in (2, 3) or (len(words) == 3 and words[2] != "default"):
            source.fail(number, "language NAME [default] expected")
        languages.append(words[1])
        if len(words) == 3:
            languages.default = words[1]
        return True
    return False


class Languages(list):
    default = None


# ------------------------------------------------------------------ Forms source


class FormsSource:
    def __init__(self, path):
        self.versions = Versions()
        self.languages = Languages()
        self.constants = []      # (name, value, labels)
        self.statuses = []       # (name, Numbers, Presence, labels)
        self.groups = []         # (name, Presence, [(name, Numbers, Presence, labels)])
        self.properties = []     # (name, type, Numbers, Presence, labels)
        self.sets = {}           # name -> [(property, default)]
        self.objects = []        # (name, Numbers, Presence, image, labels, plural, [(property, default)])
        self._parse(Source(path))

    def _parse(self, source):
        block = None  # the group, set or object that indented lines belong to
        for number, raw in source.lines:
            line = strip_comment(raw).rstrip()
            if not line.strip():
                continue
            try:
                if line.startswith("  "):
                    if block is None:
                        source.fail(number, "indented line outside a group, set or object")
                    self._parse_member(block, line.strip())
                    continue
                words, labels = head_and_labels(line)
                block = None
                if parse_common(source, number, words, self.versions, self.languages):
                    continue
                options, rest = split_options(words[1:])
                keyword = words[0]
                if keyword == "constant":
                    label = split_labels(labels, self.languages)[0] if labels else None
                    self.constants.append((rest[0], int(rest[1]), label))
                elif keyword == "status":
                    presence = Presence(self.versions, options)
                    self.statuses.append((rest[0], Numbers(self.versions, rest[1]), presence,
                                          split_labels(labels, self.languages)[0]))
                elif keyword == "group":
                    block = ("group", [])
                    self.groups.append((rest[0], Presence(self.versions, options), block[1]))
                elif keyword == "property":
                    presence = Presence(self.versions, options)
                    self.properties.append((rest[0], rest[1], Numbers(self.versions, rest[2]), presence,
                                            split_labels(labels, self.languages)[0]))
                elif keyword == "set":
                    block = ("set", [])
                    self.sets[rest[0]] = block[1]
                elif keyword == "object":
                    presence = Presence(self.versions, options)
                    image = int(options.pop("image")) if "image" in options else None
                    singular, plural = split_labels(labels, self.languages)
                    block = ("object", [])
                    self.objects.append((rest[0], Numbers(self.versions, rest[1]), presence, image,
                                         singular, plural, block[1]))
                else:
                    source.fail(number, f"unknown entry {keyword!r}")
                if options:
                    source.fail(number, f"unknown options {sorted(options)}")
            except SourceError:
                raise
            except (ValueError, IndexError, KeyError) as error:
                source.fail(number, str(error) or "malformed line")

    def _parse_member(self, block, line):
        kind, members = block
        if kind == "group":
            words, labels = head_and_labels(line)
            options, rest = split_options(words)
            members.append((rest[0], Numbers(self.versions, rest[1]), Presence(self.versions, options),
                            split_labels(labels, self.languages)[0]))
            return
        if line.startswith("@"):
            if line[1:] not in self.sets:
                raise ValueError(f"unknown set {line[1:]!r}")
            members.extend(self.sets[line[1:]])
            return
        if "=" in line:
            name, default = line.split("=", 1)
            members.append((name.strip(), default.strip()))
        else:
            members.append((line.strip(), None))


# ------------------------------------------------------------------ Reports source


class ReportsSource:
    def __init__(self, path):
        self.versions = Versions()
        self.languages = Languages()
        self.groups = []       # (name, Presence, [(name, index, Presence, labels)])
        self.properties = []   # (name, type, Presence, labels)
        self.templates = {}    # name -> text
        self.objects = []      # dict per kind
        self._parse(Source(path))

    def _parse(self, source):
        block = None
        template = None
        for number, raw in source.lines:
            if template is not None:
                if raw.strip() == "end" and not raw.startswith(" "):
                    name, lines = template
                    while lines and not lines[-1]:
                        lines.pop()
                    # A blank line after END separates the new block from whatever is
                    # appended after it.
                    self.templates[name] = "\n".join(lines) + "\n\n"
                    template = None
                elif raw.strip() and not raw.startswith("  "):
                    source.fail(number, "template lines are indented by two blanks")
                else:
                    template[1].append(raw[2:])
                continue
            line = strip_comment(raw).rstrip()
            if not line.strip():
                continue
            try:
                if line.startswith("  "):
                    if block is None:
                        source.fail(number, "indented line outside a group or object")
                    self._parse_member(block, line.strip())
                    continue
                words, labels = head_and_labels(line)
                block = None
                if parse_common(source, number, words, self.versions, self.languages):
                    continue
                options, rest = split_options(words[1:])
                keyword = words[0]
                if keyword == "group":
                    block = ("group", [])
                    self.groups.append((rest[0], Presence(self.versions, options), block[1]))
                elif keyword == "property":
                    self.properties.append((rest[0], rest[1], Presence(self.versions, options),
                                            split_labels(labels, self.languages)[0]))
                elif keyword == "template":
                    template = (rest[0], [])
                elif keyword == "object":
                    presence = Presence(self.versions, options)
                    singular, plural = split_labels(labels, self.languages)
                    kind = {
                        "name": rest[0], "presence": presence,
                        "ros": options.pop("ros"), "image": int(options.pop("image")),
                        "cond": options.pop("cond", None), "cond2": options.pop("cond2", None),
                        "create": options.pop("create", None),
                        "auto": "auto" in rest[1:], "autochildren": "autochildren" in rest[1:],
                        "deletable": "deletable" in rest[1:],
                        "labels": singular, "plural": plural, "properties": [],
                    }
                    unknown = set(rest[1:]) - {"auto", "autochildren", "deletable"}
                    if unknown:
                        source.fail(number, f"unknown flags {sorted(unknown)}")
                    if kind["create"] and kind["create"] not in self.templates:
                        source.fail(number, f"unknown template {kind['create']!r}")
                    block = ("object", kind["properties"])
                    self.objects.append(kind)
                else:
                    source.fail(number, f"unknown entry {keyword!r}")
                if options:
                    source.fail(number, f"unknown options {sorted(options)}")
            except SourceError:
                raise
            except (ValueError, IndexError, KeyError) as error:
                source.fail(number, str(error) or "malformed line")
        if template is not None:
            raise SourceError(f"{os.path.basename(source.path)}: template {template[0]} has no end")

    def _parse_member(self, block, line):
        kind, members = block
        if kind == "group":
            words, labels = head_and_labels(line)
            options, rest = split_options(words)
            members.append((rest[0], int(rest[1]), Presence(self.versions, options),
                            split_labels(labels, self.languages)[0]))
            return
        words = line.split()
        options, rest = split_options(words[1:])
        entry = {
            "property": words[0], "rex": options.pop("rex"), "dt": options.pop("dt", ""),
            "bits": options.pop("bits", None), "default": options.pop("default", None),
            "hidden": "hidden" in rest,
        }
        if options or set(rest) - {"hidden"}:
            raise ValueError(f"unknown options in {line!r}")
        if entry["dt"] and entry["dt"] not in ROS_TYPES:
            raise ValueError(f"unknown ROS data type {entry['dt']!r}")
        members.append(entry)


# ------------------------------------------------------------------ XML writing


def xml_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


class XmlWriter:
    def __init__(self):
        self.lines = ['<?xml version="1.0" encoding="UTF-8"?>']
        self.depth = 0

    @staticmethod
    def _attributes(attributes):
        return "".join(f' {name}="{xml_escape(value)}"' for name, value in attributes)

    def leaf(self, name, attributes=()):
        self.lines.append("  " * self.depth + f"<{name}{self._attributes(attributes)}/>")

    def open(self, name, attributes=()):
        self.lines.append("  " * self.depth + f"<{name}{self._attributes(attributes)}>")
        self.depth += 1

    def close(self, name):
        self.depth -= 1
        self.lines.append("  " * self.depth + f"</{name}>")

    def labels(self, element, languages, labels):
        self.leaf(element, [(lang, label) for lang, label in zip(languages, labels) if label is not None])

    def text(self):
        return "\n".join(self.lines) + "\n"


# ------------------------------------------------------------------ Forms model per version


class FormsVersion:
    """Everything one Forms version has, resolved to numbers, checked for clashes."""

    def __init__(self, src, key):
        self.key = key
        self.code = src.versions.codes[key]
        self.file = src.versions.files[key]
        self.constants = src.constants

        self.statuses = []
        seen = {}
        for name, numbers, presence, labels in src.statuses:
            if key in presence:
                value = numbers.of(key)
                self._unique(seen, value, name, "status")
                self.statuses.append((name, value, labels))

        self.groups = []
        self.group_index = {}
        self.value_of = {}
        for name, presence, values in src.groups:
            if key not in presence:
                continue
            resolved = []
            taken = {}
            for vname, numbers, vpresence, labels in values:
                if key in vpresence:
                    value = numbers.of(key)
                    self._unique(taken, value, vname, f"value of group {name}")
                    resolved.append((vname, value, labels))
                    self.value_of[vname] = (name, value)
            self.group_index[name] = len(self.groups)
            self.groups.append((name, resolved))

        self.properties = []
        self.property_of = {}
        seen = {}
        for name, ptype, numbers, presence, labels in src.properties:
            if key not in presence:
                continue
            value = numbers.of(key)
            if not 0 < value < FORMS_PROPERTY_ROWS:
                raise SourceError(f"{key}: property {name} has number {value} outside 1 to 1000")
            self._unique(seen, value, name, "property")
            if ptype not in FORMS_TYPES and ptype not in self.group_index:
                raise SourceError(f"{key}: property {name} has unknown type {ptype}")
            self.properties.append((name, value, ptype, labels))
            self.property_of[name] = (value, ptype)
        self.properties.sort(key=lambda p: p[1])

        self.objects = []
        seen = {}
        for name, numbers, presence, image, labels, plural, members in src.objects:
            if key not in presence:
                continue
            value = numbers.of(key)
            if not 0 <= value < FORMS_OBJECT_ROWS:
                raise SourceError(f"{key}: object type {name} has number {value} outside 0 to 255")
            self._unique(seen, value, name, "object type")
            props = []
            names = set()
            for pname, default in members:
                if pname not in self.property_of:
                    if any(p[0] == pname for p in src.properties):
                        continue  # a property this version does not have yet
                    raise SourceError(f"{key}: object type {name} lists unknown property {pname}")
                if pname in names:
                    raise SourceError(f"{key}: object type {name} lists {pname} twice")
                names.add(pname)
                props.append((self.property_of[pname][0], pname, self._default(name, pname, default)))
            self.objects.append((name, value, image, labels, plural, props))
        self.objects.sort(key=lambda o: o[1])

        # D2FFO_MAX covers the object types proper; numbers far above it (list elements)
        # name parts of objects.
        self.max_property = max(p[1] for p in self.properties)
        self.max_status = max(s[1] for s in self.statuses)
        self.max_object = max(o[1] for o in self.objects if o[1] < 128)

    @staticmethod
    def _unique(seen, value, name, what):
        if value in seen:
            raise SourceError(f"{what} {name} has the number {value} of {seen[value]}")
        seen[value] = name

    def _default(self, oname, pname, default):
        number, ptype = self.property_of[pname]
        if default is None:
            return "" if ptype == "TEXT" else None
        if ptype == "BOOLEAN":
            if default not in ("true", "false"):
                raise SourceError(f"{self.key}: {oname}.{pname}: default must be true or false")
            return default
        if ptype == "NUMBER":
            return str(int(default))
        if ptype in self.group_index:
            if default.startswith("D2FC_"):
                if default not in self.value_of:
                    raise SourceError(f"{self.key}: {oname}.{pname}: unknown value {default}")
                group, value = self.value_of[default]
                if group != ptype:
                    raise SourceError(f"{self.key}: {oname}.{pname}: {default} is not in group {ptype}")
                return str(value)
            return str(int(default))
        return default

    def xml(self, languages, default_language):
        w = XmlWriter()
        w.open("FormsMetadata", [("Version", self.key), ("Source", "standin/metadata/forms.def")])
        w.leaf("Languages", [("Default", default_language)])

        w.open("Constants")
        computed = [("D2FP_MAX", self.max_property), ("D2FS_MAX", self.max_status),
                    ("D2FFO_MAX", self.max_object)]
        for name, value in computed:
            w.leaf(name, [("Value", str(value))])
        for name, value, labels in self.constants:
            if labels:
                w.open(name, [("Value", str(value))])
                w.labels("Labels", languages, labels)
                w.close(name)
            else:
                w.leaf(name, [("Value", str(value))])
        w.close("Constants")

        w.open("Errors")
        for name, value, labels in self.statuses:
            w.open(name, [("Value", str(value))])
            w.labels("Labels", languages, labels)
            w.close(name)
        w.close("Errors")

        w.open("PropertyValues")
        for name, values in self.groups:
            w.open(name)
            w.open("Constants")
            for vname, value, labels in values:
                w.open(vname, [("Value", str(value))])
                w.labels("Labels", languages, labels)
                w.close(vname)
            w.close("Constants")
            w.close(name)
        w.close("PropertyValues")

        w.open("Properties")
        for name, value, ptype, labels in self.properties:
            w.open(name, [("Value", str(value)), ("Type", ptype)])
            w.labels("Labels", languages, labels)
            w.close(name)
        w.close("Properties")

        w.open("Objects")
        for name, value, image, labels, plural, _ in self.objects:
            attributes = [("Value", str(value))]
            if image is not None:
                attributes.append(("Image", str(image)))
            w.open(name, attributes)
            w.labels("Labels", languages, labels)
            w.labels("LabelsPlural", languages, plural)
            w.close(name)
        w.close("Objects")

        w.close("FormsMetadata")
        return w.text()


# ------------------------------------------------------------------ Reports model per version


def encode_creation_string(text):
    # The reader restores "<" and ">" from these, which keeps REX quotes out of the XML.
    return text.replace("<", ":*+").replace(">", ":*-")


class ReportsVersion:
    def __init__(self, src, key):
        self.key = key
        self.code = src.versions.codes[key]
        self.file = src.versions.files[key]

        self.groups = []
        self.group_index = {}
        self.value_of = {}
        for name, presence, values in src.groups:
            if key not in presence:
                continue
            resolved = [(v, index, labels) for v, index, vpresence, labels in values if key in vpresence]
            for v, index, _ in resolved:
                self.value_of[v] = (name, index)
            self.group_index[name] = len(self.groups)
            self.groups.append((name, resolved))

        self.properties = []
        self.property_of = {}
        for name, ptype, presence, labels in src.properties:
            if key not in presence:
                continue
            if name in self.property_of:
                raise SourceError(f"{key}: property {name} twice")
            if ptype not in PLAIN_TYPES and ptype not in self.group_index:
                raise SourceError(f"{key}: property {name} has unknown type {ptype}")
            self.property_of[name] = (len(self.properties), ptype)
            self.properties.append((name, ptype, labels))
        if len(self.properties) > REPORTS_PROPERTY_ROWS:
            raise SourceError(f"{key}: more than {REPORTS_PROPERTY_ROWS} properties")

        self.kinds = [k for k in src.objects if key in k["presence"]]
        if len(self.kinds) > REPORTS_OBJECT_ROWS:
            raise SourceError(f"{key}: more than {REPORTS_OBJECT_ROWS} object kinds")
        self.kind_of = {k["name"]: i for i, k in enumerate(self.kinds)}
        self.templates = src.templates
        self.entries = []
        for kind in self.kinds:
            entries = []
            seen = set()
            for entry in kind["properties"]:
                pname = entry["property"]
                if pname not in self.property_of:
                    if any(p[0] == pname for p in src.properties):
                        continue
                    raise SourceError(f"{key}: {kind['name']} lists unknown property {pname}")
                if pname in seen:
                    raise SourceError(f"{key}: {kind['name']} lists {pname} twice")
                seen.add(pname)
                rex = entry["rex"]
                if rex.startswith("D2RRO_") and rex not in self.kind_of:
                    if any(k["name"] == rex for k in src.objects):
                        continue  # refers to a kind this version does not have
                    raise SourceError(f"{key}: {kind['name']}.{pname} names unknown kind {rex}")
                entries.append(dict(entry, default=self._default(kind["name"], pname, entry["default"])))
            self.entries.append(entries)

    def _default(self, kname, pname, default):
        if default is None or not default.startswith("D2RC_"):
            return default
        if default not in self.value_of:
            raise SourceError(f"{self.key}: {kname}.{pname}: unknown value {default}")
        group, index = self.value_of[default]
        if group != self.property_of[pname][1]:
            raise SourceError(f"{self.key}: {kname}.{pname}: {default} is not in its group")
        return str(index)

    def xml(self, languages, default_language):
        w = XmlWriter()
        w.open("ReportsMetadata", [("Version", self.key), ("Source", "standin/metadata/reports.def")])
        w.leaf("Languages", [("Default", default_language)])

        w.open("PropertyValues")
        for name, values in self.groups:
            w.open(name)
            w.open("Constants")
            for vname, index, labels in values:
                w.open(vname, [("Index", str(index))])
                w.labels("Labels", languages, labels)
                w.close(vname)
            w.close("Constants")
            w.close(name)
        w.close("PropertyValues")

        w.open("Properties")
        for name, ptype, labels in self.properties:
            w.open(name, [("Type", ptype)])
            w.labels("Labels", languages, labels)
            w.close(name)
        w.close("Properties")

        w.open("Objects")
        for kind, entries in zip(self.kinds, self.entries):
            attributes = [("ROS_String", kind["ros"])]
            if kind["auto"]:
                attributes.append(("AutoCreated", "TRUE"))
            if kind["autochildren"]:
                attributes.append(("ProcessAutoCreates", "TRUE"))
            if kind["create"]:
                attributes.append(("CreationString", encode_creation_string(self.templates[kind["create"]])))
            attributes.append(("Image", str(kind["image"])))
            for option, field, value in (("cond", "ROS_CND_FIELD", "ROS_CND_VALUE"),
                                         ("cond2", "ROS_CND2_FIELD", "ROS_CND2_VALUE")):
                if kind[option]:
                    cfield, cvalue = kind[option].split(":")
                    attributes += [(field, cfield), (value, str(int(cvalue)))]
            if kind["deletable"]:
                attributes.append(("Deletable", "TRUE"))
            w.open(kind["name"], attributes)
            w.labels("Labels", languages, kind["labels"])
            w.labels("LabelsPlural", languages, kind["plural"])
            if entries:
                w.open("Properties")
                for entry in entries:
                    attributes = [("ROS_String", entry["rex"])]
                    if entry["dt"]:
                        attributes.append(("ROS_DataType", entry["dt"]))
                    if entry["bits"]:
                        low, high = entry["bits"].split("-")
                        attributes += [("BIT_LOW", str(int(low))), ("BIT_HIGH", str(int(high)))]
                    if entry["hidden"]:
                        attributes.append(("Hidden", "TRUE"))
                    if entry["default"] is not None:
                        attributes.append(("Default", entry["default"]))
                    w.leaf(entry["property"], attributes)
                w.close("Properties")
            w.close(kind["name"])
        w.close("Objects")

        w.open("Constants")
        w.leaf("D2RRO_MAX", [("Value", str(len(self.kinds) - 1))])
        w.close("Constants")

        w.close("ReportsMetadata")
        return w.text()


# ------------------------------------------------------------------ C++ model


def cxx_string(text):
    if text is None:
        return "nullptr"
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        else:
            out.append(ch)
    return 'u8"' + "".join(out) + '"'


def label_array(labels):
    return "{" + ", ".join(cxx_string(l) for l in labels) + "}"


def cxx_header(forms, reports, languages):
    n = len(languages)
    out = []
    add = out.append
    add("// The stand-in Forms library's model of every simulated version: status codes,")
    add("// value groups, properties and object types with the properties each type has and")
    add("// their defaults, and the Reports kinds with their block names and properties.")
    add("// Written by standin/metadata/generate.py from forms.def and reports.def together")
    add("// with data/formsNN.xml and data/reportsNN.xml; do not edit.")
    add("#pragma once")
    add("")
    add("#include <cstddef>")
    add("#include <iterator>")
    add("")
    add("namespace standin_metadata {")
    add("")
    add(f"inline constexpr int kLanguageCount = {n};")
    add("inline constexpr const char *kLanguages[kLanguageCount] = {"
        + ", ".join(cxx_string(l)[2:] for l in languages) + "};")
    add("")
    add("// Data types as the library reports them; NBoolean is a Reports Boolean stored inverted.")
    add("enum class DataType { Unknown = 0, Boolean = 1, Number = 2, Text = 3, Object = 4, Date = 5, NBoolean = 6 };")
    add("")
    add("struct Labels { const char8_t *text[kLanguageCount]; };  // nullptr: not translated")
    add("struct Constant { const char *name; int value; };")
    add("struct Status { int number; const char *name; Labels label; };")
    add("struct Value { const char *name; int value; Labels label; };")
    add("struct ValueGroup { const char *name; const Value *values; std::size_t count; };")
    add("// group: index into the version's value groups, -1 when none.")
    add("struct Property { int number; const char *name; DataType type; int group; Labels label; };")
    add("// defaultValue: decimal for numbers and value groups, \"true\"/\"false\", text; nullptr when none.")
    add("struct ObjectProperty { int property; const char8_t *defaultValue; };")
    add("struct ObjectType {")
    add("    int number;")
    add("    const char *name;")
    add("    int image;  // -1 when none")
    add("    Labels label;")
    add("    Labels plural;")
    add("    const ObjectProperty *properties;")
    add("    std::size_t propertyCount;")
    add("};")
    add("struct FormsVersion {")
    add("    const char *key;")
    add("    int code;")
    add("    const char *file;")
    add("    int maxProperty;")
    add("    int maxStatus;")
    add("    int maxObjectType;")
    add("    const Constant *constants;")
    add("    std::size_t constantCount;")
    add("    const Status *statuses;")
    add("    std::size_t statusCount;")
    add("    const ValueGroup *groups;")
    add("    std::size_t groupCount;")
    add("    const Property *properties;  // ascending by number")
    add("    std::size_t propertyCount;")
    add("    const ObjectType *objectTypes;  // ascending by number")
    add("    std::size_t objectTypeCount;")
    add("};")
    add("")
    add("// A property of a Reports kind: its block line and how it is stored.")
    add("struct KindProperty {")
    add("    int property;")
    add("    const char *rexName;   // block line, \"*...\" pseudo name or a D2RRO_ kind")
    add("    const char *rosType;   // empty: read-only")
    add("    int bitLow;            // -1 when the whole number is the value")
    add("    int bitHigh;")
    add("    bool hidden;")
    add("    const char8_t *defaultValue;  // nullptr when none")
    add("};")
    add("struct Kind {")
    add("    int number;")
    add("    const char *name;")
    add("    const char *blockName;  // empty for kinds the program makes itself")
    add("    const char *condField;  // nullptr when none")
    add("    int condValue;")
    add("    const char *cond2Field;")
    add("    int cond2Value;")
    add("    bool autoCreated;")
    add("    bool deletable;")
    add("    const char *creationString;  // REX text of a new object; nullptr: cannot be created")
    add("    Labels label;")
    add("    Labels plural;")
    add("    const KindProperty *properties;")
    add("    std::size_t propertyCount;")
    add("};")
    add("struct ReportsVersion {")
    add("    const char *key;")
    add("    int code;")
    add("    const char *file;")
    add("    const ValueGroup *groups;")
    add("    std::size_t groupCount;")
    add("    const Property *properties;  // numbered by position")
    add("    std::size_t propertyCount;")
    add("    const Kind *kinds;  // numbered by position")
    add("    std::size_t kindCount;")
    add("};")
    add("")

    def datatype(ptype, group_index):
        if ptype in group_index:
            return "DataType::Number", group_index[ptype]
        return "DataType::" + {"TEXT": "Text", "BOOLEAN": "Boolean", "NUMBER": "Number", "OBJECT": "Object",
                               "DATE": "Date", "NBOOLEAN": "NBoolean"}[ptype], -1

    def emit_groups(prefix, groups):
        for gi, (gname, values) in enumerate(groups):
            add(f"inline constexpr Value {prefix}_group{gi}[] = {{")
            for vname, value, labels in values:
                add(f"    {{\"{vname}\", {value}, {{{label_array(labels)}}}}},")
            add("};")
        add(f"inline constexpr ValueGroup {prefix}_groups[] = {{")
        for gi, (gname, values) in enumerate(groups):
            add(f"    {{\"{gname}\", {prefix}_group{gi}, {len(values)}}},")
        add("};")

    for v in forms:
        p = "forms_" + v.key
        add(f"// ---- Forms {v.key}")
        add(f"inline constexpr Constant {p}_constants[] = {{")
        add(f"    {{\"D2FP_MAX\", {v.max_property}}},")
        add(f"    {{\"D2FS_MAX\", {v.max_status}}},")
        add(f"    {{\"D2FFO_MAX\", {v.max_object}}},")
        for name, value, _ in v.constants:
            add(f"    {{\"{name}\", {value}}},")
        add("};")
        add(f"inline constexpr Status {p}_statuses[] = {{")
        for name, value, labels in v.statuses:
            add(f"    {{{value}, \"{name}\", {{{label_array(labels)}}}}},")
        add("};")
        emit_groups(p, v.groups)
        add(f"inline constexpr Property {p}_properties[] = {{")
        for name, value, ptype, labels in v.properties:
            dt, group = datatype(ptype, v.group_index)
            add(f"    {{{value}, \"{name}\", {dt}, {group}, {{{label_array(labels)}}}}},")
        add("};")
        for name, value, image, labels, plural, props in v.objects:
            if props:
                add(f"inline constexpr ObjectProperty {p}_type{value}[] = {{")
                for number, pname, default in props:
                    add(f"    {{{number}, {cxx_string(default)}}},  // {pname}")
                add("};")
        add(f"inline constexpr ObjectType {p}_types[] = {{")
        for name, value, image, labels, plural, props in v.objects:
            table = f"{p}_type{value}" if props else "nullptr"
            add(f"    {{{value}, \"{name}\", {-1 if image is None else image}, {{{label_array(labels)}}}, "
                f"{{{label_array(plural)}}}, {table}, {len(props)}}},")
        add("};")
        add("")

    for v in reports:
        p = "reports_" + v.key
        add(f"// ---- Reports {v.key}")
        emit_groups(p, v.groups)
        add(f"inline constexpr Property {p}_properties[] = {{")
        for i, (name, ptype, labels) in enumerate(v.properties):
            dt, group = datatype(ptype, v.group_index)
            add(f"    {{{i}, \"{name}\", {dt}, {group}, {{{label_array(labels)}}}}},")
        add("};")
        for i, entries in enumerate(v.entries):
            if entries:
                add(f"inline constexpr KindProperty {p}_kind{i}[] = {{")
                for e in entries:
                    low, high = (e["bits"].split("-") if e["bits"] else ("-1", "-1"))
                    add(f"    {{{v.property_of[e['property']][0]}, \"{e['rex']}\", \"{e['dt']}\", {int(low)}, "
                        f"{int(high)}, {'true' if e['hidden'] else 'false'}, {cxx_string(e['default'])}}},"
                        f"  // {e['property']}")
                add("};")
        add(f"inline constexpr Kind {p}_kinds[] = {{")
        for i, (kind, entries) in enumerate(zip(v.kinds, v.entries)):
            def cond(option):
                if not kind[option]:
                    return "nullptr, -1"
                field, value = kind[option].split(":")
                return f"\"{field}\", {int(value)}"
            creation = cxx_string(v.templates[kind["create"]])[2:] if kind["create"] else "nullptr"
            table = f"{p}_kind{i}" if entries else "nullptr"
            add(f"    {{{i}, \"{kind['name']}\", \"{kind['ros']}\", {cond('cond')}, {cond('cond2')}, "
                f"{'true' if kind['auto'] else 'false'}, {'true' if kind['deletable'] else 'false'}, "
                f"{creation}, {{{label_array(kind['labels'])}}}, {{{label_array(kind['plural'])}}}, "
                f"{table}, {len(entries)}}},")
        add("};")
        add("")

    add("inline constexpr FormsVersion kFormsVersions[] = {")
    for v in forms:
        p = "forms_" + v.key
        add(f"    {{\"{v.key}\", {v.code}, \"{v.file}\", {v.max_property}, {v.max_status}, {v.max_object},")
        add(f"     {p}_constants, std::size({p}_constants), {p}_statuses, std::size({p}_statuses),")
        add(f"     {p}_groups, std::size({p}_groups), {p}_properties, std::size({p}_properties),")
        add(f"     {p}_types, std::size({p}_types)}},")
    add("};")
    add("")
    add("inline constexpr ReportsVersion kReportsVersions[] = {")
    for v in reports:
        p = "reports_" + v.key
        add(f"    {{\"{v.key}\", {v.code}, \"{v.file}\", {p}_groups, std::size({p}_groups),")
        add(f"     {p}_properties, std::size({p}_properties), {p}_kinds, std::size({p}_kinds)}},")
    add("};")
    add("")
    add("}  // namespace standin_metadata")
    return "\n".join(out) + "\n"


# ------------------------------------------------------------------ languages

# English and native names of the label languages.
LANGUAGE_NAMES = {
    "AMERICAN": ("American", "American"),
    "GERMAN": ("German", "Deutsch"),
}


def languages_xml(forms_languages, reports_languages):
    """One element per label language; Forms and Reports are "Y" where the metadata
    holds labels of that language, GUI only for the language of the program's texts."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<Languages>"]
    for code in dict.fromkeys(list(forms_languages) + list(reports_languages)):
        english, native = LANGUAGE_NAMES.get(code, (code.title(), code.title()))
        flags = [("Forms", code in forms_languages), ("Reports", code in reports_languages),
                 ("GUI", code == forms_languages.default)]
        attributes = " ".join(f'{name}="{"Y" if present else "N"}"' for name, present in flags)
        out.append(f'  <{code} Language="{english}" Native="{native}" {attributes}/>')
    out.append("</Languages>")
    return "\n".join(out) + "\n"


# ------------------------------------------------------------------ main


def build_outputs():
    fsrc = FormsSource(os.path.join(HERE, "forms.def"))
    rsrc = ReportsSource(os.path.join(HERE, "reports.def"))
    if list(fsrc.languages) != list(rsrc.languages):
        raise SourceError("forms.def and reports.def name different languages")
    forms = [FormsVersion(fsrc, key) for key in fsrc.versions.keys]
    reports = [ReportsVersion(rsrc, key) for key in rsrc.versions.keys]
    outputs = {}
    for v in forms:
        outputs[os.path.join("data", v.file)] = v.xml(fsrc.languages, fsrc.languages.default)
    for v in reports:
        outputs[os.path.join("data", v.file)] = v.xml(rsrc.languages, rsrc.languages.default)
    outputs[os.path.join("data", "languages.xml")] = languages_xml(fsrc.languages, rsrc.languages)
    outputs[os.path.join("standin", "metadata", "generated", "standin_metadata.h")] = \
        cxx_header(forms, reports, fsrc.languages)
    return outputs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the files on disk")
    parser.add_argument("--out", default=ROOT, help="folder that receives data/ and standin/")
    args = parser.parse_args()
    try:
        outputs = build_outputs()
    except SourceError as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 2
    differing = []
    for relative, text in outputs.items():
        path = os.path.join(args.out, relative)
        data = text.encode("utf-8")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        differing.append(relative)
            except OSError:
                differing.append(relative)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if differing:
        print("generate.py: not as generated: " + ", ".join(differing), file=sys.stderr)
        print("run standin/metadata/generate.py and commit the result", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
