#!/usr/bin/env bash
# korvane-render as a script uses it: exit statuses, messages, and files written whole or not at all.
set -u
render=$(realpath "$1")
json="$(dirname "$(realpath "$0")")/strict_json.py"
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Palette files that are refused (each kind of fault has its unit test) and their message.
: >"$work/empty.pal"
printf '# stops\n0 #000000\n0.5 #12345\n' >"$work/stops.pal"
head -c 70000 /dev/zero | tr '\0' '#' >"$work/big.pal"

# Bad arguments: status 2, one line on standard error naming the argument, nothing on standard output.
while IFS='|' read -r arguments mention; do
  [ -z "$arguments" ] && continue
  # shellcheck disable=SC2086
  (cd "$work" && "$render" $arguments --png bad.png >out 2>err)
  status=$?
  [ "$status" -eq 2 ] || fail "'$arguments' exits with $status, not 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$arguments' does not say one line: $(cat "$work/err")"
  grep -q -- "$mention" "$work/err" || fail "'$arguments' message does not mention '$mention': $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$arguments' wrote to standard output"
  [ -e "$work/bad.png" ] && fail "'$arguments' left a PNG"
  rm -f "$work/out" "$work/err"
done <<'CASES'
--plot 35|--plot
--plot -1|--plot
--plot 1.5|--plot
--plot x|--plot
--plot ''|--plot
--plot|--plot
--max-iter 0|--max-iter
--max-iter 1073741825|--max-iter
--max-iter 99999999999999999999|--max-iter
--max-iter 12abc|--max-iter
--max-iter +5|--max-iter
--plot 1 --plot 2|--plot
--scan --scan|--scan
-h --help|--help
--json=yes|--json
--frobnicate|--frobnicate
-p|-p
extra|extra
--plot all|--plot all
--diff-png d.png|--diff-png
--compare --plot all --diff-png d.png|--diff-png
--compare --scan|--compare
--threads 0 --scan|--threads
--threads 65 --scan|--threads
--threads 2|--threads
--size 0x10|--size
--size 65536x10|--size
--size 10|--size
--size 10x|--size
--size axb|--size
--window 1,0,-1,1|minimum
--window -2,1,1,1|minimum
--window -2,1,-1|--window
--window nan,1,-1,1|--window
--window -2,inf,-1,1|--window
--window -2,1e99999,-1,1|--window
--window 1x,2,3,4|--window
--window 1,1,0,1|minimum
--window 1e-4940,1,0,1|1e-4940 is too small: not a normal extended-precision number
--center 0,-1e-5000 --span 1|-1e-5000 is too small
--center 0,0 --span 1e-4940|1e-4940 is too small
--center 1e5000,0 --span 1|1e5000 is too large for extended precision
--window -1e4932,1e4932,-1,1 --size 8x8|the view is too large
--center 0,0 --span 1e4932 --size 1x65535|the view is too large
--center 1e4000,0 --span 1 --size 8x8|too fine
--center -0.75,0.1 --span 1e-300|too fine
--center 0,0|--span
--span 2|--span
--center 0,0 --span 0|--span
--center 0,0 --span -1|--span
--center 0 --span 1|--center
--window -2,1,-1,1 --center 0,0 --span 1|choose one
--plot 3 --window -2,1,-1,1|--plot
--julia 0|--julia
--julia 0,nan|--julia
--size 10x10 --ega|--ega
--size 10x10 --max-iter 0|--max-iter
--center 1,0 --span 1e-18 --size 100x100|too fine
--size 10x10 --diff-png d.png|--compare
--bands 1|--bands
--bands 256|--bands
--bands 0x10|--bands
--supersample 1|--supersample
--supersample 5|--supersample
--supersample 4 --size 16384x10|--supersample 4 traces
--supersample 2 --center 1,0 --span 2e-16 --size 100x100|too fine
--compare --supersample 2|--supersample
--compare --bands 128 --diff-png d.png|--diff-png
--palette nonesuch|no built-in palette (vga,
--palette .|folder
--palette empty.pal|empty.pal': no colour stops
--palette stops.pal|stops.pal': line 3: colour '#12345'
--palette big.pal|64 KiB
--palette|--palette
--size 10x10 --rows 5:3|--rows
--size 10x10 --rows 5:5|--rows
--size 10x10 --rows 3|--rows
--size 10x10 --rows :3|--rows
--size 10x10 --rows -1:3|--rows
--size 10x10 --rows 0:x|--rows
--size 10x10 --rows 0:65536|--rows
--size 10x10 --rows 0:11|past the picture's 10 rows
--plot 3 --rows 0:10|free views
--png --json|'--json' is a flag, not a file name: give --png its file (./--json names
--png=--json|./--json
--compare --diff-png --json|./--json
--palette --json|./--json
CASES
[ -e "$work/--json" ] && fail "a file named --json was made"

# Two pictures cannot share standard output.
"$render" --compare --png - --diff-png - >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "--png - --diff-png - exits with $status, not 2"
grep -q "standard output" "$work/err" || fail "--png - --diff-png - does not say why: $(cat "$work/err")"
[ -s "$work/out" ] && fail "--png - --diff-png - wrote to standard output"

# A PNG path that cannot be written: status 1, a message that says why, no file left behind.
mkdir "$work/readonly" && chmod a-w "$work/readonly"
while IFS='|' read -r target says; do
  [ "$target" = "$work/readonly/p.png" ] && [ "$(id -u)" -eq 0 ] && continue  # root writes anywhere
  "$render" --png "$target" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--png $target exits with $status, not 1"
  grep -q -- "$says" "$work/err" || fail "--png $target does not say '$says': $(cat "$work/err")"
done <<CASES
$work/missing/dir/p.png|No such file or directory
$work|it is a folder
/proc/version|/proc takes no new files
$work/readonly/p.png|Permission denied
CASES
[ -z "$(ls -A "$work/readonly")" ] || fail "something was left in the read-only folder"

# A good PNG: exactly one pixel per raster pixel, indexed, nothing else left in the folder.
"$render" --plot 0 --ega --png "$work/ega.png" >"$work/out" 2>"$work/err" || fail "--ega --png failed: $(cat "$work/err")"
file "$work/ega.png" | grep -q "640 x 350, 4-bit colormap" || fail "ega.png is not 640x350 indexed: $(file "$work/ega.png")"
[ "$(ls -A "$work" | grep -c '^\.korvane')" -eq 0 ] || fail "a temporary file was left behind"
umask_now=$(umask)
perms=$(stat -c %a "$work/ega.png")
[ "$perms" = "$(printf '%o' $((0666 & ~8#$umask_now)))" ] || fail "ega.png has mode $perms"

# The JSON object carries every key.
"$render" --plot 34 --max-iter 16 --scan --json >"$work/plot.json"
for key in plot max_iter strategy logged width height points_calculated points_at_max_iter bells iterations seconds; do
  "$json" "$work/plot.json" "$key" >/dev/null || fail "JSON lacks $key"
done
[ "$("$json" "$work/plot.json" points_calculated)" = 307200 ] &&
  [ "$("$json" "$work/plot.json" points_at_max_iter)" = 307200 ] || fail "plot 34 scan counts: $(cat "$work/plot.json")"
[ "$("$json" "$work/plot.json" iterations)" = 4915200 ] || fail "plot 34 scan iterations: $(cat "$work/plot.json")"

# Every kind of run's JSON is valid to a strict reader: the view's coordinates are decimal
# strings, also beyond the doubles' range, and a palette file's name that is not UTF-8 has
# U+FFFD for each byte that is not.
printf '0 #102030\n0.5 #405060\n' >"$work/$(printf 'ok\xff\xfe.pal')"
cp "$work/$(printf 'ok\xff\xfe.pal')" "$work/$(printf 'odd\xc3(\x80.pal')"
replaced=$(printf '\xef\xbf\xbd')  # U+FFFD
while IFS='|' read -r arguments window_0 palette; do
  # shellcheck disable=SC2086
  (cd "$work" && "$render" $arguments --json >"$work/run.json" 2>"$work/err") || fail "'$arguments': $(cat "$work/err")"
  "$json" "$work/run.json" >/dev/null || fail "'$arguments' is not strict JSON"
  if [ -n "$window_0" ]; then
    [ "$("$json" "$work/run.json" window 0)" = "$window_0" ] || fail "'$arguments': window $("$json" "$work/run.json" window)"
  fi
  if [ -n "$palette" ]; then
    [ "$("$json" "$work/run.json" palette)" = "$palette" ] || fail "'$arguments': palette $("$json" "$work/run.json" palette)"
  fi
done <<CASES
--plot 3||
--plot 3 --compare||
--compare --plot all --max-iter 16||
--size 40x30|-2.10000000000000008882|vga
--size 40x30 --compare|-2.10000000000000008882|
--size 40x30 --rows 10:20|-2.10000000000000008882|
--size 40x30 --supersample 2 --julia -0.8,0.156|-2|
--center 1e400,-1e-400 --span 1e390 --size 10x10|9.99999999950000000026e+399|
--window -1e-4000,1e-4000,-1e-4000,1e-4000 --size 10x10|-9.99999999999999999987e-4001|
--size 10x10 --palette $(printf 'odd\xc3(\x80.pal')||odd$replaced($replaced.pal
--size 10x10 --palette ./$(printf 'ok\xff\xfe.pal')||./ok$replaced$replaced.pal
CASES

# Standard output closed early: a message and status 1, not a crash.
"$render" --help >&- 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "closed standard output gives $status, not 1"
grep -q "standard output" "$work/err" || fail "closed standard output gives no message"

for help in --help -h; do
  "$render" "$help" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$help exits with $status: $(cat "$work/err")"
  grep -q -- "--max-iter" "$work/out" || fail "$help does not list the flags"
  [ -s "$work/err" ] && fail "$help writes to standard error"
done
"$render" --version | grep -q "korvane-render 1.1" || fail "--version"

[ "$failures" -eq 0 ] && echo "all korvane-render cases pass"
exit $((failures > 0))
