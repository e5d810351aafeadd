"""Debian's machine-readable copyright format (copyright-format 1.0), read
with nothing but the standard library: paragraphs of fields, the header
first, then Files paragraphs and stand-alone License paragraphs.

problems(text) names what keeps a copyright file from being one: a line
that is neither a field nor a continuation, a field given twice, a header
without the format's URI, a paragraph of no known kind or short of a field
it needs, and a licence named in a Files paragraph whose text is nowhere.
"""

import re

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
FIELD = re.compile(r"([!-9;-~][!-9;-~]*):[ \t]*(.*)")
HEADER_FIELDS = {"Format", "Upstream-Name", "Upstream-Contact", "Source", "Disclaimer",
                 "Comment", "License", "Copyright", "Files-Excluded"}
FILES_FIELDS = {"Files", "Copyright", "License", "Comment"}
LICENSE_FIELDS = {"License", "Comment"}


def paragraphs(text):
    """The paragraphs as lists of (field, [first line, continuation...]),
    and the problems met on the way."""
    found, problems, current = [], [], []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.strip():
            if current:
                found.append(current)
            current = []
        elif line[0] in " \t":
            if not current:
                problems.append("line %d continues no field" % number)
            else:
                current[-1][1].append(line.strip())
        else:
            field = FIELD.fullmatch(line)
            if not field:
                problems.append("line %d is not a field: %r" % (number, line))
                continue
            current.append((field.group(1), [field.group(2).strip()]))
    if current:
        found.append(current)
    return found, problems


def license_names(expression):
    """The short names of a License field's first line: "A or B and C with
    X exception" names A, B and C."""
    expression = re.sub(r"\s+with\s+\S+\s+exception", "", expression)
    return [name for name in re.split(r"\s+(?:or|and)\s+|,\s*", expression) if name]


def problems(text):
    found, problems_seen = paragraphs(text)
    if not found:
        return problems_seen + ["no paragraph"]
    texts, needed = set(), []
    for index, paragraph in enumerate(found):
        names = [name for name, _ in paragraph]
        fields = dict(paragraph)
        where = "paragraph %d" % (index + 1)
        for name in set(names):
            if names.count(name) > 1:
                problems_seen.append("%s gives %s twice" % (where, name))
        if index == 0:
            kind, allowed, required = "header", HEADER_FIELDS, {"Format"}
            if fields.get("Format", [""])[0] != FORMAT:
                problems_seen.append("the header's Format is not %s" % FORMAT)
        elif "Files" in fields:
            kind, allowed, required = "Files", FILES_FIELDS, {"Files", "Copyright", "License"}
        elif "License" in fields:
            kind, allowed, required = "License", LICENSE_FIELDS, {"License"}
        else:
            problems_seen.append("%s is of no known kind: %s" % (where, ", ".join(names)))
            continue
        for name in required - set(names):
            problems_seen.append("the %s %s has no %s" % (kind, where, name))
        for name in set(names) - allowed:
            problems_seen.append("the %s %s has the unknown field %s" % (kind, where, name))
        if "License" in fields:
            first, *body = fields["License"]
            if kind == "License" and not body:
                problems_seen.append("the License %s has no text" % where)
            if body:
                texts.add(first)
            elif kind == "Files":
                needed.extend((where, name) for name in license_names(first))
    defined = {name for first in texts for name in license_names(first)}
    for where, name in needed:
        if name not in defined:
            problems_seen.append("%s names the licence %s, whose text is nowhere" % (where, name))
    return problems_seen
