#!/usr/bin/env python3
"""scaling_bench.py ORMELGEN [N] [MODE] [SHAPE,...]: runs ORMELGEN MODE (default -v) on schemas
of N and 2N definitions of three shapes (chain, groups, genschema; all by default) and prints,
for each, time, peak memory and output size, and what doubling the schema costs (a linear
program doubles time and memory; the inheritance chain's output grows as the square of N).

The shapes: an inheritance chain (each record inherits the one before), a chain of two-type
recursive groups (each pair of types refers to each other and to the pair before), and the
schema of /work/shared/bench/genschema.py when it exists. Each run is the best of three, the
runs of N and 2N alternating so that a change in the machine's load weighs on both alike."""

import os
import resource
import subprocess
import sys
import tempfile
import time


def inheritance_chain(n):
    lines = ["type r0 = { f0 : int }\n"]
    for i in range(1, n):
        lines.append(f"type r{i} = {{ inherit r{i - 1}; f{i} : int }}\n")
    return "".join(lines)


def recursive_groups(n):
    # Names sort in chain order, so that the first node of every group is the next one along.
    lines = ["type a0000000 = { b : b0000000 option }\ntype b0000000 = { a : a0000000 option }\n"]
    for i in range(1, n // 2):
        lines.append(f"type a{i:07} = {{ b : b{i:07} option; prev : a{i - 1:07} option }}\n"
                     f"type b{i:07} = {{ a : a{i:07} option }}\n")
    return "".join(lines)


def genschema(n, workdir):
    script = "/work/shared/bench/genschema.py"
    if not os.path.exists(script):
        return None
    out = os.path.join(workdir, f"gen{n}")
    subprocess.run([sys.executable, script, str(n), out], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(out, "big.ormel")) as f:
        return f.read()


def output_bytes(outdir):
    return sum(os.path.getsize(os.path.join(outdir, f)) for f in os.listdir(outdir)
               if f.startswith("out"))


def run(ormelgen, mode, path, outdir):
    """Seconds and peak resident kilobytes of one run in a fresh process."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.chdir(outdir)
        os.execv(ormelgen, [ormelgen, mode, path, "-o", os.path.join(outdir, "out")])
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    if status != 0:
        sys.exit(f"{ormelgen} {mode} {path} failed with status {status}")
    return seconds, usage.ru_maxrss


def measure(ormelgen, mode, texts, workdir):
    paths = []
    for i, text in enumerate(texts):
        path = os.path.join(workdir, f"s{i}.ormel")
        with open(path, "w") as f:
            f.write(text)
        paths.append(path)
    best = [(float("inf"), float("inf"), 0)] * len(paths)
    for _ in range(3):
        for i, path in enumerate(paths):
            t, m = run(ormelgen, mode, path, workdir)
            best[i] = (min(best[i][0], t), min(best[i][1], m), output_bytes(workdir))
    return best


def main():
    ormelgen = os.path.abspath(sys.argv[1])
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    mode = sys.argv[3] if len(sys.argv) > 3 else "-v"
    chosen = sys.argv[4].split(",") if len(sys.argv) > 4 else ["chain", "groups", "genschema"]
    with tempfile.TemporaryDirectory() as workdir:
        shapes = {"chain": inheritance_chain, "groups": recursive_groups,
                  "genschema": lambda k: genschema(k, workdir)}
        for name in chosen:
            texts = [shapes[name](n), shapes[name](2 * n)]
            if texts[0] is None:
                continue
            (t1, m1, o1), (t2, m2, o2) = measure(ormelgen, mode, texts, workdir)
            size = len(texts[0])
            print(f"{name}: {n} definitions, {size / 1e3:.0f} KB, output {o1 / 1e6:.1f} MB: "
                  f"{t1:.3f} s, {m1 / 1e3:.1f} MB ({m1 * 1e3 / size:.1f} bytes per schema byte, "
                  f"{m1 * 1e3 / o1:.1f} per output byte); 2x: output {o2 / 1e6:.1f} MB, "
                  f"{t2:.3f} s, {m2 / 1e3:.1f} MB; "
                  f"doubling costs {t2 / t1:.2f}x time, {m2 / m1:.2f}x memory")


if __name__ == "__main__":
    main()
