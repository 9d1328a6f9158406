#!/usr/bin/env bash
# Where korvane-render's PNGs go: links are followed and kept, a regular file is replaced whole,
# pipes and devices are written in place, - is standard output, and a write that fails or a
# signal leaves nothing behind.
set -u
render=$(realpath "$1")
work=$(mktemp -d)
other=""
trap 'rm -rf "$work" ${other:+"$other"}' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
leftovers() { find "$@" -name '.korvane-*' | grep -q . && fail "a temporary file was left in $*"; }
new_mode=$(printf '%o' $((0666 & ~8#$(umask))))
cheap=(--plot 34 --max-iter 16)

"$render" "${cheap[@]}" --png "$work/expected.png" >/dev/null || fail "a plain PNG fails"

# A link to a file: the file is replaced and keeps its mode, the link stays. The temporary file
# goes beside the file, so a link into another file system works too.
mkdir "$work/pictures"
printf old >"$work/pictures/kept.png" && chmod 640 "$work/pictures/kept.png"
ln -s pictures/kept.png "$work/link.png"
targets=("$work/pictures/kept.png")
[ -d /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$work")" ] && other=$(mktemp -d /dev/shm/korvane-test-XXXXXX)
if [ -n "$other" ]; then
  printf old >"$other/far.png" && chmod 640 "$other/far.png"
  ln -s "$other/far.png" "$work/far-link.png"
  targets+=("$other/far.png")
fi
for target in "${targets[@]}"; do
  link=$([ "$target" = "$work/pictures/kept.png" ] && echo "$work/link.png" || echo "$work/far-link.png")
  "$render" "${cheap[@]}" --png "$link" >/dev/null 2>"$work/err" || fail "--png through a link to $target: $(cat "$work/err")"
  [ -L "$link" ] || fail "the link $link was replaced"
  cmp -s "$target" "$work/expected.png" || fail "$target does not hold the picture"
  [ "$(stat -c %a "$target")" = 640 ] || fail "$target lost its mode: $(stat -c %a "$target")"
  leftovers "$work" "$(dirname "$target")"
done

# A file with a second name: the name written gets the picture, the other keeps the old bytes.
printf old >"$work/twice.png" && ln "$work/twice.png" "$work/other-name.png"
"$render" "${cheap[@]}" --png "$work/twice.png" >/dev/null 2>"$work/err" || fail "--png over a file with two names: $(cat "$work/err")"
cmp -s "$work/twice.png" "$work/expected.png" || fail "the file with two names does not hold the picture"
[ "$(cat "$work/other-name.png")" = old ] || fail "the file's other name lost the old bytes"
leftovers "$work"

# A link to a file that is not there yet: the file is made where the link points, as a shell's
# > would; a link into a folder that is not there fails.
ln -s pictures/new.png "$work/dangling.png"
"$render" "${cheap[@]}" --png "$work/dangling.png" >/dev/null 2>"$work/err" || fail "--png through a dangling link: $(cat "$work/err")"
[ -L "$work/dangling.png" ] || fail "the dangling link was replaced"
cmp -s "$work/pictures/new.png" "$work/expected.png" || fail "the dangling link's target does not hold the picture"
[ "$(stat -c %a "$work/pictures/new.png" 2>/dev/null)" = "$new_mode" ] || fail "a new file has mode $(stat -c %a "$work/pictures/new.png")"
ln -s nowhere/new.png "$work/lost.png"
"$render" "${cheap[@]}" --png "$work/lost.png" >/dev/null 2>"$work/err"
[ $? -eq 1 ] && [ -s "$work/err" ] || fail "a link into a missing folder does not fail with status 1 and a message"
[ -L "$work/lost.png" ] || fail "the link into a missing folder was replaced"

# Standard output as a file: a link to /dev/stdout stays a link and the file gets the picture.
ln -s /dev/stdout "$work/to-stdout"
"$render" "${cheap[@]}" --png "$work/to-stdout" >"$work/redirected.png" 2>"$work/err" || fail "--png to a link to /dev/stdout: $(cat "$work/err")"
[ -L "$work/to-stdout" ] || fail "the link to /dev/stdout was replaced"
cmp -s "$work/redirected.png" "$work/expected.png" || fail "the file behind /dev/stdout does not hold the picture"

# A named pipe, directly and through a link, is written in place for a reader.
mkfifo "$work/pipe"
ln -s pipe "$work/pipe-link"
for target in "$work/pipe" "$work/pipe-link"; do
  timeout 60 cat "$work/pipe" >"$work/piped.png" &
  reader=$!
  timeout 60 "$render" "${cheap[@]}" --png "$target" >/dev/null 2>"$work/err" || fail "--png $target: $(cat "$work/err")"
  # Opened and closed for reading and writing, which never waits: a reader still waiting for a
  # writer that never came gets the end of its input.
  exec 3<>"$work/pipe" && exec 3>&-
  wait "$reader"
  [ -p "$work/pipe" ] || fail "$target: the pipe was replaced"
  cmp -s "$work/piped.png" "$work/expected.png" || fail "$target: the reader did not get the picture"
done
leftovers "$work"

# Folders are refused, directly or through a link, and nothing is written into them.
mkdir "$work/folder"
ln -s folder "$work/folder-link"
for target in "$work/folder" "$work/folder-link" "$work/folder/"; do
  "$render" "${cheap[@]}" --png "$target" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--png $target exits with $status, not 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--png $target does not say one line: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "--png $target printed a report"
done
[ -z "$(ls -A "$work/folder")" ] || fail "something was written into the folder"

# - is standard output: the picture alone, and the report or the JSON on standard error.
"$render" "${cheap[@]}" --png - >"$work/stdout.png" 2>"$work/err" || fail "--png - failed: $(cat "$work/err")"
cmp -s "$work/stdout.png" "$work/expected.png" || fail "--png - does not write the picture alone"
grep -q "2236 points were calculated" "$work/err" || fail "--png - puts no report on standard error: $(cat "$work/err")"
"$render" "${cheap[@]}" --compare --json --diff-png "$work/diff.png" >/dev/null || fail "--diff-png to a file fails"
"$render" "${cheap[@]}" --compare --json --diff-png - >"$work/stdout.png" 2>"$work/err" || fail "--diff-png - failed"
cmp -s "$work/stdout.png" "$work/diff.png" || fail "--diff-png - does not write the picture alone"
[ "$("$(dirname "$(realpath "$0")")/strict_json.py" "$work/err" differing_pixels)" = 0 ] ||
  fail "--diff-png - puts no JSON on standard error: $(cat "$work/err")"
"$render" "${cheap[@]}" --png - >&- 2>"$work/err"
[ $? -eq 1 ] && [ -s "$work/err" ] || fail "--png - to a closed standard output does not fail with status 1"

# Writes that fail midway: a message, status 1, and no file.
"$render" "${cheap[@]}" --png /dev/full >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q "space" "$work/err" || fail "--png /dev/full: $(cat "$work/err")"
mkdir "$work/limited"
(ulimit -f 4 && "$render" --plot 0 --png "$work/limited/p.png" >/dev/null 2>"$work/err")
status=$?
[ "$status" -eq 1 ] && [ -s "$work/err" ] || fail "a file past the size limit gives status $status: $(cat "$work/err")"
[ -z "$(ls -A "$work/limited")" ] || fail "a file past the size limit left $(ls -A "$work/limited")"
# A full disk, where a small file system of our own can be mounted.
mkdir "$work/small"
if unshare -rm true 2>/dev/null; then
  unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs "$1" || exit 77
    "$2" --plot 0 --png "$1/p.png" >/dev/null 2>"$3/err"; echo $? >"$3/status"; ls -A "$1" >"$3/left"' \
    sh "$work/small" "$render" "$work"
  if [ $? -ne 77 ]; then
    [ "$(cat "$work/status")" = 1 ] && grep -q "space" "$work/err" || fail "a full disk gives status $(cat "$work/status"): $(cat "$work/err")"
    [ -s "$work/left" ] && fail "a full disk left $(cat "$work/left")"
  fi
fi

# A signal during the work: the process ends as the signal says, with no file and no temporary.
for signal in TERM HUP; do
  mkdir "$work/signal-$signal"
  "$render" --plot 0 --scan --max-iter 131072 --png "$work/signal-$signal/p.png" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    find "$work/signal-$signal" -name '.korvane-*' | grep -q . && break
    sleep 0.1
  done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
  [ -z "$(ls -A "$work/signal-$signal")" ] || fail "SIG$signal left $(ls -A "$work/signal-$signal")"
done 2>/dev/null  # the shell's notice of a job ended by a signal

[ "$failures" -eq 0 ] && echo "all korvane-render file cases pass"
exit $((failures > 0))
