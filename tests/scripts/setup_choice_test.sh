#!/usr/bin/env bash
# scripts/setup's choice: `run` lists only what building and running korvane needs, and that is
# enough to configure korvane as scripts/run does; `test`, the default, lists everything.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
setup="$root/scripts/setup"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$setup" --list run >"$work/run" || fail "setup --list run: status $?"
"$setup" --list test >"$work/test" || fail "setup --list test: status $?"
"$setup" --list >"$work/default" || fail "setup --list: status $?"

for package in g++ cmake libpng-dev libglib2.0-dev libsixel-dev nlohmann-json3-dev; do
  grep -qx "$package" "$work/run" || fail "run lacks $package"
done
for package in libgtest-dev libgmock-dev libbenchmark-dev libssl-dev tmux xvfb xterm \
  kitty clang-14 clang-tidy-14 parallel ffmpeg python3-numpy; do
  grep -qx "$package" "$work/run" && fail "run installs $package, which only the tests need"
  grep -qx "$package" "$work/test" || fail "test lacks $package"
done
[ -z "$(comm -23 <(sort "$work/run") <(sort "$work/test"))" ] || fail "test lacks some of run's packages"
cmp -s "$work/default" "$work/test" || fail "the default is not test"

for arguments in "bogus" "run test" "--list bogus"; do
  # shellcheck disable=SC2086  # the words are the arguments
  "$setup" $arguments >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "setup $arguments: status $status, not 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "setup $arguments: not a one-line message: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "setup $arguments printed on standard output"
done

# korvane configures with the tests and benchmarks off while the packages only they need are
# taken away from CMake.
if ! cmake -S "$root" -B "$work/build" -DKORVANE_TESTS=OFF -DKORVANE_BENCHMARKS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON >"$work/cmake" 2>&1; then
  cat "$work/cmake"
  fail "korvane does not configure without the test packages"
fi
grep -q -- '-DKORVANE_TESTS=OFF -DKORVANE_BENCHMARKS=OFF' "$root/scripts/run" ||
  fail "scripts/run does not leave the tests and benchmarks out"
grep -q 'scripts/setup" run$' "$root/scripts/run" || fail "scripts/run does not set up for running only"
# The README's korvane-render examples run from the same build folder.
grep -q -- '--target korvane korvane-render ' "$root/scripts/run" || fail "scripts/run does not build both programs"

[ "$failures" -eq 0 ] || exit 1
echo "setup's choice: all checks passed"
