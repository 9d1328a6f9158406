#!/usr/bin/env bash
# Sourced after tmux_driver.sh by the tests that run korvane many times over, under signals,
# bad input and resizes.
bursts="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/robust_bursts.pl"
command -v perl >/dev/null 2>&1 || { echo "SKIP: perl is not installed"; exit 77; }

# A fresh korvane with these arguments, started as a person starts it from a shell with job
# control: in a process group of its own, in the foreground. When it stops, the shell takes
# the terminal back, says so and waits for Enter, then resumes it with fg as a person would.
# When it has ended, the pane shows its exit status and then the terminal's settings.
launch_korvane_in_shell() {
  t kill-session -t e2e 2>/dev/null
  rm -f "$work/pid"
  cat >"$work/shell.sh" <<'SCRIPT'
set -m
ulimit -c 0  # the crash cases leave no core files
trap : INT  # a shell without a trap takes its job's death by SIGINT as its own
sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$@"
status=$?
while [ "$status" -eq 148 ]; do
  echo "korvane stopped"
  read -r _
  fg >/dev/null
  status=$?
done
echo "korvane exit status $status"
stty -a
exec sleep 600
SCRIPT
  local command
  command=$(printf ' %q' "$work/shell.sh" "$work/pid" "$korvane" "$@")
  new_session "bash$command"
}

# The classic program so, up to its title page.
start_korvane_in_shell() {
  launch_korvane_in_shell
  wait_for_text "F10 to exit"
}

# The complete scan runs on every core, so a scan meant to take seconds gets one more doubling
# of plot 34's limit (1024) for each doubling of the cores: prints the doublings, from the
# given ones for one core, at most the seven up to 131072.
scan_doublings() {
  local doublings=$1 cores
  cores=$(getconf _NPROCESSORS_ONLN)
  while [ "$cores" -gt 1 ] && [ "$doublings" -lt 7 ]; do
    cores=$(((cores + 1) / 2))
    doublings=$((doublings + 1))
  done
  echo "$doublings"
}

# Brings korvane from its title page to the named phase.
#   title, chooser
#   contour       a contour plot that runs for seconds (plot 30 at the highest limit)
#   scan          a complete scan that runs for minutes (plot 34 at the highest limit)
#   contour_wait  the first wait after a contour plot of plot 0
#   scan_wait     the wait after a complete scan of plot 0
phases="title chooser contour scan contour_wait scan_wait"
enter_phase() {
  case $1 in
  title) ;;
  chooser)
    keys F1
    wait_for_text "Change plot number, use right arrow to increase, left to decrease."
    ;;
  contour)
    keys F1 Left Left Left Left Left
    wait_for_text "PLOT NUMBER 30,"
    keys Down Right Right Right Right Right Right Right Right Right
    wait_for_text "max_iter=131072"
    keys Enter
    wait_for_graphics
    ;;
  scan)
    keys F1 Left Down Right Right Right Right Right Right Right
    wait_for_text "max_iter=131072"
    keys P
    wait_for_graphics
    ;;
  contour_wait)
    keys Enter
    wait_for_graphics
    wait_for_bell
    ;;
  scan_wait)
    keys P
    wait_for_graphics
    wait_for_bell
    ;;
  *) fail "no phase '$1'" ;;
  esac
}

stopped() { case $(ps -o stat= -p "$(korvane_pid)") in T*) return 0 ;; esac; return 1; }
raw_mode() { tr ' ' '\n' <<<"$(stty -a -F "$(pane '#{pane_tty}')")" | grep -qx -- -icanon; }
bell_or_end() { pane_is '#{window_bell_flag}' 1 || ended; }

# The block symbols on the screen: "columns rows" of the box around them, or "0 0".
picture_extent() {
  visible | perl -CS -ne '
    if (/[\x{2580}-\x{259F}]/) {
      my $first = $-[0];
      /.*[\x{2580}-\x{259F}]/;
      $left = $first if !defined $left || $first < $left;
      $right = $+[0] if !defined $right || $+[0] > $right;
      ++$rows;
    }
    END { printf "%d %d\n", defined $left ? $right - $left : 0, $rows // 0 }'
}

# The picture fills a COLUMNS x ROWS window as far as its shape lets it: 4:3 on cells twice
# as tall as wide (8 columns to 3 rows), within the window, touching two of its sides. A
# picture cut by a smaller window, or left small in a larger one, fails.
picture_fits() {
  local columns=$1 rows=$2 width height
  read -r width height < <(picture_extent)
  [ "$width" -gt 0 ] && [ "$width" -le "$columns" ] && [ "$height" -le "$rows" ] || return 1
  [ "$width" -ge $((columns - 1)) ] || [ "$height" -ge $((rows - 1)) ] || return 1
  local shape=$((3 * width - 8 * height))
  [ "${shape#-}" -le 8 ]
}

wait_for_picture() {
  wait_until "the picture filling a $1 x $2 window" picture_fits "$1" "$2"
}

# The bytes of a file typed into the pane as they are, in one go.
type_bytes() {
  # shellcheck disable=SC2046
  keys -H $(od -An -v -tx1 "$1")
}

# The run report names the plot: "PLOT NUMBER n," after its first line, not on a page before.
expect_report_of() {
  everything | sed -n '/^Calculation time was/,$p' | grep -qF -- "PLOT NUMBER $1," ||
    fail "no run report of plot $1"
}
