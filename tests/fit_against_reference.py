#!/usr/bin/env python3
"""Checks the program's fit of FSRS-6's parameters against FSRS's reference
optimizer on committed logs of made-up learners, without Node.js.

tests/core/fixtures/fit/fit-reference.tsv holds, per learner, the reference's
parameters and the program's as they were when the table was made, each with
the reference's own log loss of them (make-fit-fixtures.mjs). This runs
zettelkram-check --fit on each log and checks that
  - it fits the parameters the table holds for the program, so that the
    reference's losses in the table are those of the fit under test;
  - the reference's loss of the program's fit is at most 1.01 times that of
    the reference's own fit;
  - the program's loss of the defaults is within 2% of the reference's, so
    that both measure the same thing.

Usage: fit_against_reference.py ZETTELKRAM-CHECK GRAMMAR-FILE FIXTURE-DIR
"""

import os
import pathlib
import subprocess
import sys
import tempfile


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    tool, grammar, folder = argv[1], argv[2], pathlib.Path(argv[3])
    rows = {}
    for line in (folder / "fit-reference.tsv").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        name, zone, day_start, answers, items, who, params, loss, seconds = line.split("\t")
        rows.setdefault(name, {"zone": zone, "day_start": day_start})[who] = (
            [float(x) for x in params.split(",")],
            float(loss),
        )
    problems = []
    # The fit starts from the parameters in the settings: none here, so the
    # defaults, whatever the user running the tests has fitted.
    settings = tempfile.TemporaryDirectory()
    env = dict(os.environ, XDG_CONFIG_HOME=settings.name)
    for name, row in rows.items():
        run = subprocess.run(
            [tool, "--fit", "--reviews", str(folder / f"{name}.reviews.tsv"), "--time-zone", row["zone"],
             "--day-start", row["day_start"], "--at", "2030-01-01T00:00:00Z", grammar],
            capture_output=True, text=True, env=env)
        out = dict(line.split("\t", 1) for line in run.stdout.splitlines() if "\t" in line)
        if out.get("status") != "fitted":
            problems.append(f"{name}: the fit says {out.get('status')!r}: {run.stderr.strip()}")
            continue
        fitted = [float(x) for x in out["parameters"].split(",")]
        table, _ = row["program"]
        drift = max(abs(a - b) for a, b in zip(fitted, table))
        if drift > 1e-3:
            problems.append(f"{name}: the fit gives other parameters than the table's (by {drift:.6f}); "
                            "make the table anew with make-fit-fixtures.mjs")
        reference_loss = row["reference"][1]
        program_loss = row["program"][1]
        ratio = program_loss / reference_loss
        print(f"{name}: reference's log loss {reference_loss:.6f}, of the program's fit {program_loss:.6f} "
              f"({ratio:.4f}x), defaults {row['defaults'][1]:.6f}")
        if ratio > 1.01:
            problems.append(f"{name}: the program's fit loses {ratio:.4f}x the reference's")
        before = float(out["loss-before"])
        if abs(before / row["defaults"][1] - 1) > 0.02:
            problems.append(f"{name}: the program measures the defaults at {before:.6f}, "
                            f"the reference at {row['defaults'][1]:.6f}")
    for problem in problems:
        print(problem)
    return 1 if problems or not rows else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
