#!/usr/bin/python3
"""Differential test of ormelts against the JSON Schema export, for every definition of
contract.ormel (or of the schema named by --schema, with its own values module):

(a) every exported document, 2020-12 and 2019-09, open and closed records, passes its
    edition's metaschema;
(b) every value that contract_values.ts builds and writes validates against the schema;
(c) valid texts and their mutations (each node replaced by null, a string, a number, an
    array, an object; each member removed; a member added) get the same verdict from the
    generated reader as from the validator, once the documented leniencies are applied to
    the schema; and every text a reader accepts is written back as a text that validates.

Usage: contract.py ORMELTS PROBE TSC WORK_DIR [--rounds N]
  --rounds N mutates the mutants again, N rounds in all (1 by default; more is a larger run).
Debian's python3-jsonschema validates (scripts/install-deps installs it).
"""
import itertools
import json
import shutil
import subprocess
import sys
from pathlib import Path

import jsonschema

HERE = Path(__file__).resolve().parent
VALIDATORS = {
    "2020-12": jsonschema.Draft202012Validator,
    "2019-09": jsonschema.Draft201909Validator,
}
# What any definition's reader is also given, valid or not.
BASE_TEXTS = ["null", "0", "1.5", '"s"', '"None"', "true", "[]", "{}", '["Some", 1]']
REPLACEMENTS = [None, "s", 1, [], {}]


def run(*args, cwd):
    subprocess.run([str(a) for a in args], cwd=cwd, check=True)


def definitions(schema_path):
    """The definition names of the schema, in order, as the generated readers name them."""
    names = []
    for line in Path(schema_path).read_text().splitlines():
        words = line.split()
        if len(words) > 2 and words[0] == "type" and words[2] == "=":
            names.append(words[1])
    return names


def export(probe, schema, root, draft, closed):
    args = [probe, "jsonschema", "--inherit", "--draft", draft]
    if closed:
        args.append("--no-additional-properties")
    out = subprocess.run([str(a) for a in args + [root, schema]], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def lenient(schema):
    """The schema with the readers' documented leniencies: members that are no field of
    the record are ignored, and optional and with-default members may hold null."""
    if isinstance(schema, list):
        return [lenient(s) for s in schema]
    if not isinstance(schema, dict):
        return schema
    out = {k: lenient(v) for k, v in schema.items()}
    if isinstance(schema.get("properties"), dict) and "required" in schema:
        out.pop("additionalProperties", None)
        out["properties"] = {
            name: (prop if name in schema["required"]
                   else {"anyOf": [{"type": "null"}, prop]})
            for name, prop in out["properties"].items()
        }
    return out


def mutations(value):
    """Each node replaced by each replacement, each member removed, one member added."""
    yield from (r for r in REPLACEMENTS if r != value)
    if isinstance(value, list):
        for i, item in enumerate(value):
            for m in mutations(item):
                yield value[:i] + [m] + value[i + 1:]
    elif isinstance(value, dict):
        for key, item in value.items():
            yield {k: v for k, v in value.items() if k != key}
            for m in mutations(item):
                yield {**value, key: m}
        yield {**value, "extra member": 1}


def main(argv):
    ormelts, probe, tsc, work = argv[:4]
    rounds = int(argv[argv.index("--rounds") + 1]) if "--rounds" in argv else 1
    work = Path(work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    schema = HERE / "contract.ormel"
    run(ormelts, schema, cwd=work)
    shutil.copy(HERE / "contract_values.ts", work)
    run(tsc, "--strict", "--noUncheckedIndexedAccess", "--exactOptionalPropertyTypes",
        "--target", "ES2017", "--module", "commonjs", "--outDir", "js",
        "contract.ts", "contract_values.ts", cwd=work)
    values_js = work / "js" / "contract_values.js"

    failures = []
    checks = 0

    def check(ok, what):
        nonlocal checks
        checks += 1
        if not ok:
            failures.append(what)

    names = definitions(schema)
    docs = {}
    for name in names:
        for draft, validator in VALIDATORS.items():
            for closed in (False, True):
                doc = export(probe, schema, name, draft, closed)
                try:
                    validator.check_schema(doc)
                    check(True, "")
                except jsonschema.SchemaError as e:
                    check(False, f"(a) {name} {draft} closed={closed}: {e.message}")
                docs[name, draft, closed] = doc

    # (b) What the writers write fits the schema as it stands, in both editions.
    run("node", values_js, "write", work / "written.json", cwd=work)
    written = json.loads((work / "written.json").read_text())
    check(sorted(written) == sorted(names), f"(b) values cover {sorted(set(names) - set(written))}")
    for name, texts in written.items():
        for draft, validator in VALIDATORS.items():
            v = validator(docs[name, draft, True])
            for text in texts:
                check(v.is_valid(json.loads(text)), f"(b) {name} {draft}: written {text} fails")

    # (c) Valid texts and their mutants, read by the readers and judged by the validator.
    table = set()
    for name in names:
        seeds = [json.loads(t) for t in written.get(name, [])]
        seeds += [json.loads(t) for t in BASE_TEXTS]
        layer = seeds
        for _ in range(rounds):
            table.update((name, json.dumps(v)) for v in layer)
            layer = [m for v in layer for m in mutations(v)]
        table.update((name, json.dumps(v)) for v in layer)
    table = sorted(table)
    (work / "texts.json").write_text(json.dumps(table))
    run("node", values_js, "read", work / "texts.json", work / "verdicts.json", cwd=work)
    verdicts = json.loads((work / "verdicts.json").read_text())
    leniencies = 0
    for (draft, validator), closed in itertools.product(VALIDATORS.items(), (False, True)):
        strict = {name: validator(docs[name, draft, closed]) for name in names}
        loose = {name: validator(lenient(docs[name, draft, closed])) for name in names}
        for (name, text), verdict in zip(table, verdicts):
            value = json.loads(text)
            what = f"(c) {name} {draft} closed={closed}: {text}"
            check(verdict.get("fault") is None, f"{what}: the reader fails with {verdict.get('fault')}")
            valid = strict[name].is_valid(value)
            check(verdict["accepted"] == loose[name].is_valid(value),
                  f"{what}: reader {'accepts' if verdict['accepted'] else 'refuses'}, "
                  f"schema {'admits' if valid else 'refuses'}")
            if verdict["accepted"]:
                leniencies += not valid and draft == "2020-12" and not closed
                back = verdict["written"]
                check(strict[name].is_valid(json.loads(back)), f"{what}: written back {back} fails")

    for part in ("(a)", "(b)", "(c)"):
        listed = [f for f in failures if f.startswith(part)]
        for f in listed[:15]:
            print("FAIL", f)
        if len(listed) > 15:
            print(f"FAIL {part} ... and {len(listed) - 15} more")
    print(f"{len(names)} definitions, {len(table)} texts, {leniencies} accepted by a documented "
          f"leniency only (2020-12, open records)")
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
