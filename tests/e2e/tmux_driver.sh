#!/usr/bin/env bash
# Shared by the terminal tests: korvane runs in a detached tmux session of its own, the test
# types keys into it and reads its screen. Source it with the path of korvane as $1.
set -u

korvane=$(realpath "$1")
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi

work=$(mktemp -d)
socket="korvane-e2e-$$"
trap 'stop_mouse_client; tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
# A pane whose shell dies stays, so that its last screen can be shown.
echo "set -g remain-on-exit on" >"$work/tmux.conf"

t() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
keys() { t send-keys -t e2e "$@"; }
pane() { t display -p -t e2e "$1" 2>/dev/null; }
visible() { t capture-pane -p -J -t e2e 2>/dev/null; }
everything() { t capture-pane -p -J -S - -t e2e 2>/dev/null; }
korvane_pid() { cat "$work/pid"; }

fail() {
  echo "FAIL: $*"
  echo "--- the pane, history included:"
  everything
  if [ -s "$work/stderr" ]; then
    echo "--- korvane's standard error:"
    cat "$work/stderr"
  fi
  exit 1
}

# Polls until the command succeeds; 30 seconds at most, or $patience seconds where a test
# waits for work whose length depends on the machine.
wait_until() {
  local what=$1
  shift
  local tries=$((${patience:-30} * 20))
  until "$@"; do
    pane_is '#{pane_dead}' 0 || fail "the pane's shell died while waiting for $what"
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

on_screen() { visible | grep -qF -- "$1"; }
# The explorer's status: the pane's last two rows as one line, each run of blanks as one, so
# that it reads alike in full, in its shorter forms and over two lines.
explorer_status() { visible | tail -n 2 | tr '\n' ' ' | tr -s ' '; }
status_says() { explorer_status | grep -qF -- "$(printf '%s' "$1" | tr -s ' ')"; }
wait_for_status() { wait_until "'$1' on the status line" status_says "$1"; }
# A whole picture's status tells the points evaluated, in full or in brief.
whole() { explorer_status | grep -qE ' points \(|% evaluated'; }
pane_is() { [ "$(pane "$1")" = "$2" ]; }
# Keys typed after the end are echoed by the terminal, given back to cooked mode, ahead of the line.
ended() { everything | grep -q 'korvane exit status '; }
wait_for_text() { wait_until "'$1' on the screen" on_screen "$1"; }
wait_for_graphics() { wait_until "the alternate screen" pane_is '#{alternate_on}' 1; }
# A detached session keeps the flag of the first bell until the end.
# The end of a long scan: its length depends on the cores it gets, so two minutes at most.
wait_for_bell() { patience=120 wait_until "the bell" pane_is '#{window_bell_flag}' 1; }

# The e2e session, 100 x 40, running this command. A server that is on its way out (after
# kill-server, or when its last session was killed) can still take the connection and then
# drop it with "server exited unexpectedly": the next try starts a new server.
new_session() {
  local tries=40
  until t new-session -d -s e2e -x 100 -y 40 "$1" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "tmux would not start a session"
    sleep 0.05
  done
}

# korvane in a 100 x 40 pane with these arguments, its standard error kept in $work/stderr.
# When it has ended, the pane shows its exit status and then the terminal's settings.
launch_korvane() {
  cat >"$work/run.sh" <<'SCRIPT'
pid_file=$1 errors=$2
shift 2
sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$pid_file" "$@" 2>"$errors"
echo "korvane exit status $?"
stty -a
exec sleep 600
SCRIPT
  local command
  command=$(printf ' %q' "$work/run.sh" "$work/pid" "$work/stderr" "$korvane" "$@")
  new_session "sh$command"
}

# korvane up to its title page.
start_korvane() {
  launch_korvane "$@"
  wait_for_text "F10 to exit"
}

# Each flag must stand in the settings as a word of its own ("-echo" is not "echo").
expect_flags() {
  local settings=$1
  shift
  for flag in "$@"; do
    tr ' ' '\n' <<<"$settings" | grep -qx -- "$flag" || fail "stty -a lacks '$flag'"
  done
}

expect_raw_mode() {
  expect_flags "$(stty -a -F "$(pane '#{pane_tty}')")" -echo -icanon -isig -iexten -ixon -icrnl opost onlcr
}

# After the end: the exit status, the normal screen, and the terminal as a shell wants it.
expect_exit() {
  wait_until "korvane to end" ended
  local status
  status=$(everything | sed -n 's/^.*korvane exit status //p')
  [ "$status" = "$1" ] || fail "exit status $status, not $1"
  pane_is '#{alternate_on}' 0 || fail "the alternate screen is still on"
  expect_flags "$(everything | sed -n '/korvane exit status /,$p')" echo icanon isig icrnl ixon
}

expect_no_report() {
  everything | grep -qF "Calculation time was" && fail "a run report was printed"
  return 0
}

expect_report() {
  for line in "$@"; do
    everything | grep -qF -- "$line" || fail "the report lacks '$line'"
  done
}

# A client attached to the session through a terminal the test holds, as a person's terminal
# would be, with tmux's mouse mode on: what mouse() writes there comes to tmux as that
# terminal's mouse reports (SGR, cells from 1), and tmux passes them on to the pane.
#   attach_mouse_client PTY_RELAY
attach_mouse_client() {
  mkdir "$work/client" && mkfifo "$work/client/keys" "$work/client/hold"
  t set -g mouse on
  # The relay's own input is held open and silent; the client's size is the pane's and tmux's
  # status line.
  TERM=xterm-256color "$1" "$work/client" /bin/sh -c \
    "stty rows $(($(pane '#{pane_height}') + 1)) cols $(pane '#{pane_width}'); unset TMUX; exec tmux -L $socket attach -t e2e" \
    <>"$work/client/hold" >/dev/null 2>&1 &
  echo $! >"$work/client/pid"
  wait_until "the client" attached
}
attached() { [ -n "$(t list-clients)" ]; }
stop_mouse_client() { [ -s "$work/client/pid" ] && kill "$(cat "$work/client/pid")" 2>/dev/null; }
mouse() { printf '%s' "$@" >"$work/client/keys"; }
