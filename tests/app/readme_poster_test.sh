#!/usr/bin/env bash
# The README's poster in strips with GNU parallel, run as the README gives it: the joined
# poster is the whole render's file. 77: GNU parallel is missing, or the build is sanitized
# (the poster would take minutes; strip_join_cli_test.sh covers the same code).
set -u
readme=$(realpath "$1")
render=$(realpath "$2")
command -v parallel >/dev/null || { echo "GNU parallel is missing"; exit 77; }
ldd "$render" 2>/dev/null | grep -q libasan && { echo "a sanitized build"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The block of shell after the README's marker.
example=$(awk '/<!-- poster example/ { marked = 1; next }
               marked && /^```/ { if (inside) exit; inside = 1; next }
               inside' "$readme")
[ -n "$example" ] || { echo "FAIL: no poster example in the README"; exit 1; }

mkdir -p "$work/build/src/app" && ln -s "$render" "$work/build/src/app/korvane-render"
cd "$work" || exit 1
bash -e -c "$example" >/dev/null || { echo "FAIL: the README's poster example"; exit 1; }
# The whole picture of the same view, with the example's first line, which gives the view.
bash -e -c "$(head -1 <<<"$example"); build/src/app/korvane-render \$view --png whole.png" >/dev/null ||
  { echo "FAIL: the whole render of the README's view"; exit 1; }
cmp -s whole.png poster.png || { echo "FAIL: the README's poster is not the whole render's file"; exit 1; }
echo "the README's poster: passed"
