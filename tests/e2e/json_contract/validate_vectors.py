#!/usr/bin/python3
"""Every vector of vectors.txt validates against the JSON Schema that the core library exports
for its type (2020-12 and 2019-09): the third side of the one JSON contract.
Usage: validate_vectors.py PROBE SCHEMA VECTORS"""
import json
import subprocess
import sys

import jsonschema

VALIDATORS = {"2020-12": jsonschema.Draft202012Validator,
              "2019-09": jsonschema.Draft201909Validator}


def main():
    probe, schema, vectors = sys.argv[1:4]
    exported = {}
    failures = 0
    for line in open(vectors, encoding="utf-8"):
        line = line.rstrip("\n")
        # Texts that the readers refuse are no values to describe.
        if not line or line.startswith("#") or line.startswith("!"):
            continue
        name, text = line.split(" ", 1)
        for draft, validator in VALIDATORS.items():
            if (name, draft) not in exported:
                out = subprocess.run([probe, "jsonschema", "--inherit", "--draft", draft, name,
                                      schema], check=True, capture_output=True, text=True).stdout
                exported[(name, draft)] = validator(json.loads(out))
            errors = list(exported[(name, draft)].iter_errors(json.loads(text)))
            if errors:
                failures += 1
                print(f"{draft} {name} {text}: {errors[0].message}")
    sys.exit(1 if failures else 0)


main()
