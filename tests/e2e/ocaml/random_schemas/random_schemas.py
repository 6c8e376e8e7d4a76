#!/usr/bin/env python3
"""Writes random valid schemas for compile checks of the generated OCaml.

Usage: random_schemas.py SEED COUNT DIR

Each schema mixes records, classic and polymorphic sums, tuples, lists, options, nullables,
wraps, parameterized and mutually recursive definitions, and abstract types of the module Ext
(see stubs.ml beside this script). It keeps to what every OCaml output can express: records
and classic sums only as definition bodies, cycles only through records and sums, and
applications of parameterized types to bare type variables or closed types, so that
expansion stays finite, and nullables only of types whose JSON is never null. Same seed, same schemas."""

import os
import random
import sys

EXTERNALS = [("ext0", 0), ("ext1", 1), ("ext2", 2)]
CHECKS = {"int": 'int <ocaml valid="fun n -> n >= 0">', "string": 'string <ocaml valid="fun s -> s <> \\"\\"">'}


class Schema:
    def __init__(self, rng):
        self.rng = rng
        self.counter = 0
        n = rng.randint(1, 6)
        self.defs = [("t%d" % i, self.params()) for i in range(n)]

    def params(self):
        return ["a", "b"][: self.rng.choice([0, 0, 1, 2])]

    def fresh(self, prefix):
        self.counter += 1
        return "%s%d" % (prefix, self.counter)

    def scalar(self):
        s = self.rng.choice(["int", "string", "bool", "float", "unit", "int", "string"])
        if s in CHECKS and self.rng.random() < 0.3:
            return CHECKS[s]
        return s

    def closed(self, depth, index):
        """A type without type variables."""
        return self.expr(depth, index, [], guarded=False)

    def application(self, name, arity, depth, index, tvars, guarded, external=False):
        # Bare variables of the definition or closed types: expansion stays finite. A type of
        # another module mostly gets scalars, since Biniou refuses composite arguments there.
        args = []
        for _ in range(arity):
            if tvars and self.rng.random() < 0.6:
                args.append("'" + self.rng.choice(tvars))
            elif external and self.rng.random() < 0.7:
                args.append(self.scalar())
            else:
                args.append(self.closed(depth + 1, index if guarded else index))
        if arity == 0:
            return name
        if arity == 1:
            return "%s %s" % (wrap_arg(args[0]), name)
        return "(%s) %s" % (", ".join(args), name)

    def expr(self, depth, index, tvars, guarded):
        """A type expression inside definition `index`. Unguarded positions (outside records
        and classic sums) refer only to earlier definitions, so every cycle passes one."""
        rng = self.rng
        if depth > 3:
            return "'" + rng.choice(tvars) if tvars and rng.random() < 0.5 else self.scalar()
        kind = rng.choice(["scalar", "tvar", "ref", "ref", "list", "option", "nullable",
                           "tuple", "poly", "wrap", "ext"])
        if kind == "tvar" and tvars:
            return "'" + rng.choice(tvars)
        if kind == "ref":
            choices = [i for i in range(len(self.defs)) if guarded or i < index]
            if choices:
                name, params = self.defs[rng.choice(choices)]
                return self.application(name, len(params), depth, index, tvars, guarded)
        if kind in ("list", "option", "nullable"):
            inner = self.expr(depth + 1, index, tvars, guarded)
            if kind == "nullable" and not never_null(inner):
                inner = "%s list" % wrap_arg(inner)
            return "%s %s" % (wrap_arg(inner), kind)
        if kind == "tuple":
            cells = [self.expr(depth + 1, index, tvars, guarded) for _ in range(rng.randint(2, 3))]
            return "(%s)" % " * ".join(cells)
        if kind == "poly":
            return self.poly_sum(depth, index, tvars, guarded)
        if kind == "wrap":
            # W.t has no parameters; a wrapper module's t takes the definition's parameters.
            if not tvars and rng.random() < 0.5:
                return "int wrap <ocaml module=\"W\">"
            return "%s wrap" % wrap_arg(self.expr(depth + 1, index, tvars, guarded))
        if kind == "ext":
            name, arity = rng.choice(EXTERNALS)
            return self.application(name, arity, depth, index, tvars, guarded, external=True)
        return self.scalar()

    def variants(self, depth, index, tvars, guarded):
        out = []
        for _ in range(self.rng.randint(1, 3)):
            cons = self.fresh("C")
            if self.rng.random() < 0.6:
                out.append("%s of %s" % (cons, self.expr(depth + 1, index, tvars, guarded)))
            else:
                out.append(cons)
        return out

    def poly_sum(self, depth, index, tvars, guarded):
        return "[ %s ]" % " | ".join(self.variants(depth, index, tvars, guarded))

    def body(self, index, tvars):
        rng = self.rng
        kind = rng.choice(["record", "record", "classic", "poly", "alias"])
        if kind == "record":
            fields = []
            for _ in range(rng.randint(1, 4)):
                name = self.fresh("f")
                marker = rng.choice(["", "", "?", "~"])
                t = self.expr(1, index, tvars, True)
                if marker == "~":
                    t = rng.choice(["int", "string", "bool", "int list"])
                if marker == "?":
                    t = "%s option" % wrap_arg(t)
                fields.append("%s%s : %s" % (marker, name, t))
            return "{ %s }" % "; ".join(fields)
        if kind == "classic":
            return "[ %s ] <ocaml repr=\"classic\">" % " | ".join(self.variants(0, index, tvars, True))
        if kind == "poly":
            return self.poly_sum(0, index, tvars, False)
        return self.expr(0, index, tvars, False)

    def text(self):
        lines = [
            "type ext0 <ocaml module=\"Ext\"> = abstract",
            "type 'a ext1 <ocaml module=\"Ext\"> = abstract",
            "type ('a, 'b) ext2 <ocaml module=\"Ext\"> = abstract",
        ]
        for index, (name, params) in enumerate(self.defs):
            head = {0: "", 1: "'%s " % params[0] if params else ""}.get(len(params))
            if len(params) == 2:
                head = "(%s) " % ", ".join("'" + p for p in params)
            lines.append("type %s%s = %s" % (head, name, self.body(index, params)))
        return "\n".join(lines) + "\n"


def never_null(t):
    """Whether the JSON of the type written t is never null, whatever its names and type
    variables stand for: the JSON modes refuse a nullable of a type that can be null."""
    return t.split(" <")[0] in ("int", "string", "bool", "float") or t.endswith(
        (" list", " option", ")", "]"))


def wrap_arg(t):
    return t if " " not in t or t.startswith("(") and t.endswith(")") and t.count("(") == 1 else "(%s)" % t


def main():
    seed, count, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        rng = random.Random("%d-%d" % (seed, i))
        with open(os.path.join(out, "s%d.ormel" % i), "w") as f:
            f.write(Schema(rng).text())


if __name__ == "__main__":
    main()
