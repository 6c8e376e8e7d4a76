#!/usr/bin/python3
"""Every document that the JSON Schema export writes for the test schemas passes its edition's
metaschema: each case of core/test/golden/jsonschema (with its own loader options and root) and
every definition of the contract schemas, in 2020-12 and 2019-09, with records open and closed.
The empty tuple's document admits [] and nothing else.

Usage: jsonschema_metaschema.py PROBE SOURCE_DIR WORK_DIR
Debian's python3-jsonschema judges the documents (scripts/install-deps installs it).
"""
import json
import subprocess
import sys
from pathlib import Path

import jsonschema

VALIDATORS = {
    "2020-12": jsonschema.Draft202012Validator,
    "2019-09": jsonschema.Draft201909Validator,
}
CONTRACT_SCHEMAS = ["tests/e2e/ts/contract/contract.ormel", "tests/e2e/json_contract/contract.ormel"]
# The probe's own options, which each run sets itself; an option followed by its value.
OWN_OPTIONS = {"--draft": 1, "--no-additional-properties": 0}


def export(probe, loader_options, root, schema, draft, closed):
    args = [probe, "jsonschema", *loader_options, "--draft", draft]
    if closed:
        args.append("--no-additional-properties")
    out = subprocess.run([str(a) for a in args + [root, schema]], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def golden_cases(golden_dir):
    """(loader options, root, schema) of each golden case that writes a document."""
    for schema in sorted(golden_dir.glob("*.ormel")):
        if schema.name.startswith("fail_"):
            continue
        own = schema.with_suffix(".args")
        words = (own if own.exists() else golden_dir / "args").read_text().split()
        assert words[0] == "jsonschema" and words[-1] == "{}", words
        options, k = [], 1
        while k < len(words) - 2:
            skip = OWN_OPTIONS.get(words[k])
            if skip is None:
                options.append(words[k])
            k += 1 + (skip or 0)
        yield options, words[-2], schema


def definitions(schema):
    """The definition names of a schema without type parameters, in order."""
    names = []
    for line in schema.read_text().splitlines():
        words = line.split()
        if len(words) > 2 and words[0] == "type" and words[2] == "=":
            names.append(words[1])
    return names


def all_cases(source_dir):
    yield from golden_cases(source_dir / "core/test/golden/jsonschema")
    for path in CONTRACT_SCHEMAS:
        schema = source_dir / path
        for root in definitions(schema):
            yield ["--inherit"], root, schema


def check_documents(probe, source_dir):
    failures = count = 0
    for options, root, schema in all_cases(source_dir):
        for draft, validator in VALIDATORS.items():
            for closed in (False, True):
                count += 1
                try:
                    validator.check_schema(export(probe, options, root, schema, draft, closed))
                except jsonschema.SchemaError as e:
                    failures += 1
                    print(f"FAIL {schema.name} {root} {draft} closed={closed}: {e.message}")
    print(f"{count} documents checked against their metaschemas")
    return failures


# What the empty tuple's document, alone and nullable, must admit among these values.
EMPTY_TUPLE_VALUES = [[], [None], [[]], [0, 1], {}, None, 0, "", False]
EMPTY_TUPLE_CASES = [("type t = ()", [[]]), ("type t = () nullable", [[], None])]


def check_empty_tuple(probe, work):
    failures = 0
    schema = work / "empty_tuple.ormel"
    for text, admitted in EMPTY_TUPLE_CASES:
        schema.write_text(text + "\n")
        for draft, validator in VALIDATORS.items():
            document = export(probe, [], "t", schema, draft, False)
            validator.check_schema(document)
            for value in EMPTY_TUPLE_VALUES:
                if validator(document).is_valid(value) != (value in admitted):
                    failures += 1
                    print(f"FAIL {text!r} {draft}: verdict on {json.dumps(value)}")
    return failures


def main():
    probe, source_dir, work = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    failures = check_documents(probe, source_dir) + check_empty_tuple(probe, work)
    sys.exit(1 if failures else 0)


main()
