#!/usr/bin/env python3
"""Writes the schemas whose size the pipeline benchmark doubles, besides genschema.py's:
  inherit N   N records, each inheriting the fields of the one before and adding one field
  groups N    N groups of two records that refer to each other, each group referring to the
              group before it, so that the sort meets a chain of N recursive groups
  tuple N     one tuple type nested N deep: (int * (int * ... int))
  parens N    one type in N pairs of parentheses: ((...(int)...))
  list N      one type applying list N times: int list ... list
  option N    one type applying option N times: int option ... option
  names N     N abbreviations, each the list of the one before: type t1 = t0 list
Usage: genchains.py KIND N FILE"""
import sys


def inherit(n):
    yield "type r0 = { f0 : int }"
    for k in range(1, n):
        yield f"type r{k} = {{ inherit r{k - 1}; f{k} : string }}"


def groups(n):
    for k in range(n):
        prev = f"; prev : a{k - 1} option" if k else ""
        yield f"type a{k} = {{ x : int; b : b{k} option{prev} }}"
        yield f"type b{k} = {{ y : string; a : a{k} list }}"


def tuple_(n):
    yield "type t = " + "(int * " * n + "int" + ")" * n


def parens(n):
    yield "type t = " + "(" * n + "int" + ")" * n


def applied(constructor):
    return lambda n: ["type t = int" + f" {constructor}" * n]


def names(n):
    yield "type t0 = int list"
    for k in range(1, n):
        yield f"type t{k} = t{k - 1} list"


kinds = {"inherit": inherit, "groups": groups, "tuple": tuple_, "parens": parens,
         "list": applied("list"), "option": applied("option"), "names": names}
if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    with open(sys.argv[3], "w") as out:
        out.writelines(line + "\n" for line in kinds[sys.argv[1]](int(sys.argv[2])))
