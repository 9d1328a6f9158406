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
if [ -w /dev/full ]; then
  for report in "${cheap[*]}" "${cheap[*]} --json" "--size 40x30" "--help"; do
    # shellcheck disable=SC2086
    "$render" $report >/dev/full 2>"$work/err"
    [ $? -eq 1 ] && [ "$(cat "$work/err")" = "korvane-render: cannot write to standard output" ] ||
      fail "the report of '$report' to a full device says '$(cat "$work/err")'"
  done
fi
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

# A file replaced, or made, is flushed to the disk before it takes the name, and its folder
# after, so that a power cut once the run has said it is done finds it whole. Seen in the calls
# the program makes, where strace can follow it.
mkdir "$work/synced"
printf old >"$work/synced/old.png"
for target in old.png new.png; do
  # The leak checker of a sanitizer build cannot run under a tracer.
  if ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -qq -o "$work/calls" -e trace=fsync,fdatasync,rename,renameat,renameat2 \
    "$render" "${cheap[@]}" --png "$work/synced/$target" >/dev/null 2>&1; then
    calls=$(grep -oE '(fsync|fdatasync|renameat2|renameat|rename)\(' "$work/calls" | tr -d '(' | tr '\n' ' ')
    case "$calls" in
      *sync\ rename*\ *sync\ ) ;;
      *) fail "--png $target is not flushed before it is put in place and its folder after: $calls" ;;
    esac
    cmp -s "$work/synced/$target" "$work/expected.png" || fail "the flushed $target does not hold the picture"
  elif ! strace -o /dev/null true 2>/dev/null; then
    echo "note: strace cannot follow a program here; the flushing is not seen"
    break
  else
    fail "--png $target under strace"
  fi
done
leftovers "$work/synced"

# A signal during the work: the process ends as the signal says, with no file and no temporary,
# SIGKILL too (the file being written has no name until it is whole).
for signal in TERM HUP KILL; do
  mkdir "$work/signal-$signal"
  "$render" --plot 0 --scan --max-iter 131072 --png "$work/signal-$signal/p.png" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do  # until the file is open
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$work/signal-$signal/" && break
    sleep 0.1
  done
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
  [ -z "$(ls -A "$work/signal-$signal")" ] || fail "SIG$signal left $(ls -A "$work/signal-$signal")"
done 2>/dev/null  # the shell's notice of a job ended by a signal

# A signal while the output blocks, in the open of a pipe that no one reads or in a write to one
# that is full, ends the run at once with 128 + the signal, no file and no word: a free view
# (which takes SIGINT and SIGTERM as a stop of its work), a classic render and a join alike.
# Job control, so that a run in the background has SIGINT as one in the foreground would.
in_call() { [ "$(cut -d' ' -f1 "/proc/$1/syscall" 2>/dev/null)" = "$2" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
# Polls until the condition holds: 20 s at most.
wait_for() {
  for _ in $(seq 400); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
mkfifo "$work/blocking"
"$render" --size 2000x2000 --rows 0:1000 --png "$work/top.png" >/dev/null &&
  "$render" --size 2000x2000 --rows 1000:2000 --png "$work/bottom.png" >/dev/null || fail "the strips to join"
set -m
# waits in (257 openat, 1 write); signal; arguments (the target is the pipe or standard output)
while read -r call signal arguments; do
  arguments=${arguments//BLOCKING/$work/blocking}
  arguments=${arguments//STRIPS/$work/top.png $work/bottom.png}
  out=/dev/null
  if [ "$call" = 1 ]; then
    exec 3<>"$work/blocking"  # a reader that takes nothing
    out=$work/blocking
  fi
  # shellcheck disable=SC2086
  "$render" $arguments >"$out" 2>"$work/err" &
  pid=$!
  wait_for in_call "$pid" "$call" || fail "$arguments: never waited in system call $call"
  kill -"$signal" "$pid"
  if ! wait_for gone "$pid"; then
    fail "$arguments: SIG$signal did not end it"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$arguments: SIG$signal gave status $status"
  [ -s "$work/err" ] && fail "$arguments: SIG$signal said $(cat "$work/err")"
  leftovers "$work"
  exec 3<&-
done 2>/dev/null <<'CASES'  # the shell's notices of jobs ended by a signal
257 INT --size 64x64 --png BLOCKING
257 TERM --size 64x64 --png BLOCKING
1 INT --size 2000x2000 --png -
1 TERM --size 2000x2000 --png BLOCKING
257 TERM --plot 0 --png BLOCKING
257 TERM --join BLOCKING STRIPS
1 TERM --join - STRIPS
CASES
set +m

[ "$failures" -eq 0 ] && echo "all korvane-render file cases pass"
exit $((failures > 0))
