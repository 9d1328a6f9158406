#!/usr/bin/env python3
"""Reads a korvane-render JSON report strictly: UTF-8, one object on one line, no NaN or
Infinity. With keys (list indices as numbers), prints the value under them: a string as it
is, anything else as JSON.
    strict_json.py FILE|- [KEY...]"""
import json
import sys

sys.stdout.reconfigure(encoding='utf-8')
source = sys.argv[1]
data = sys.stdin.buffer.read() if source == '-' else open(source, 'rb').read()
try:
    text = data.decode('utf-8')
    if not text.endswith('\n') or text.count('\n') != 1:
        raise ValueError('not one line')

    def refuse(constant):
        raise ValueError('not JSON: ' + constant)

    value = json.loads(text, parse_constant=refuse)
    if not isinstance(value, dict):
        raise ValueError('not an object')
    for key in sys.argv[2:]:
        value = value[int(key)] if isinstance(value, list) else value[key]
except (ValueError, KeyError, IndexError) as fault:
    sys.exit(f'{source}: {fault}: {data[:300]!r}')
print(value if isinstance(value, str) else json.dumps(value))
