#!/usr/bin/env python3
"""Refuses lambda expressions written inside a co_await expression: g++ 12 destroys such a closure
twice when its captures are not trivially destructible (a shared_ptr or Ref capture then frees
what it still names). Name the lambda first (auto or std::function) and await with the name.
Usage: check_coawait_lambdas.py FOLDER...; exits 1 and lists the places when it finds any."""
import re, sys, pathlib
LAMBDA = re.compile(r'\[[^\[\]]*\]\s*(\([^()]*\))?\s*(mutable\s*)?(->\s*[\w:<>]+\s*)?\{')
bad = []
for root in sys.argv[1:]:
    for path in pathlib.Path(root).rglob('*'):
        if path.suffix not in ('.cpp', '.h') or 'build' in path.parts:
            continue
        text = path.read_text(errors='replace')
        for m in re.finditer(r'\bco_await\b', text):
            end = text.find(';', m.end())
            stmt = text[m.end():end if end >= 0 else len(text)]
            # a lambda body contains ';' itself: look only up to the first one, which is enough to
            # see the introducer
            if LAMBDA.search(stmt):
                line = text.count('\n', 0, m.start()) + 1
                bad.append(f"{path}:{line}")
if bad:
    print("A lambda inside a co_await expression (name it first, see docs/architecture.md):")
    print("\n".join(bad))
sys.exit(1 if bad else 0)
