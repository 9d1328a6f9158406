#!/usr/bin/env bash
# SIGTSTP at every phase of a run, korvane started from a shell with job control: it gives
# the terminal back and stops; fg (SIGCONT) makes it take the terminal again and redraw, and
# the run then goes on to a normal end with status 0. The explorer as well, stopped by Ctrl+Z too.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

# What is left of the run after it has been resumed, up to its end.
finish_phase() {
  case $1 in
  title)
    keys F2
    wait_for_text "This program is a Beta Test version!"
    keys F10
    expect_exit 0
    expect_no_report
    ;;
  chooser)
    keys Right
    wait_for_text "PLOT NUMBER 1,"
    keys Enter Space Space Space
    expect_exit 0
    expect_report_of 1
    ;;
  contour)
    # Still plotting: the first key stops it, the next two pass the waits.
    keys Space Space Space
    expect_exit 0
    expect_report_of 30
    expect_report "The plot was not completed."
    ;;
  scan)
    keys F10
    expect_exit 0
    expect_no_report
    ;;
  contour_wait)
    keys Space Space
    expect_exit 0
    expect_report "The plot was completed."
    ;;
  scan_wait)
    keys Space
    expect_exit 0
    expect_report "The plot was completed."
    ;;
  esac
}

for phase in $phases; do
  echo "--- SIGTSTP, then fg, at $phase"
  start_korvane_in_shell
  enter_phase "$phase"
  graphics=$(pane '#{alternate_on}')
  kill -TSTP "$(korvane_pid)"

  wait_for_text "korvane stopped"
  stopped || fail "korvane is not stopped"
  pane_is '#{alternate_on}' 0 || fail "the alternate screen is on while korvane is stopped"
  expect_flags "$(stty -a -F "$(pane '#{pane_tty}')")" echo icanon isig icrnl ixon

  keys Enter  # to the shell, which then runs fg
  wait_until "raw mode again" raw_mode
  expect_raw_mode
  if [ "$graphics" = 1 ]; then
    wait_for_graphics
    wait_for_picture 100 40  # drawn anew on the alternate screen, which came back empty
  fi
  finish_phase "$phase"
done

# The explorer stopped by SIGTSTP or by the terminal's suspend key, Ctrl+Z, with its picture, its
# keys (?) or its command (w) on the screen: the shell gets the terminal, and fg brings back
# what was there, colours and all; the keys work again.
status_says() { visible | grep -v '^$' | tail -n 1 | grep -qF -- "$1"; }
screen() { t capture-pane -p -e -t e2e; }
# The same screen twice in a row, kept in $work/screen.
settled() {
  screen >"$work/now"
  cmp -s "$work/now" "$work/screen" && return 0
  mv "$work/now" "$work/screen"
  return 1
}
as_before() { screen | cmp -s - "$work/screen"; }
for how in TSTP C-z; do
  for shown in picture ? w; do
    echo "--- the explorer stopped by $how with its $shown shown"
    launch_korvane_in_shell --explore
    wait_for_graphics
    wait_until "the first picture" status_says " points ("
    case $shown in
    picture) text= ;;
    \?) text="Keys (any key goes back to the picture)" ;;
    w) text="korvane-render --center" ;;
    esac
    if [ -n "$text" ]; then
      keys "$shown"
      wait_for_text "$text"
    fi
    rm -f "$work/screen"
    wait_until "the screen to settle" settled
    if [ "$how" = TSTP ]; then kill -TSTP "$(korvane_pid)"; else keys C-z; fi
    wait_for_text "korvane stopped"
    stopped || fail "the explorer is not stopped"
    pane_is '#{alternate_on}' 0 || fail "the alternate screen is on while the explorer is stopped"
    expect_flags "$(stty -a -F "$(pane '#{pane_tty}')")" echo icanon isig icrnl ixon
    keys Enter
    wait_for_graphics
    wait_until "the screen as it was" as_before
    if [ -n "$text" ]; then
      keys Escape
      wait_until "the $shown put away" eval '! on_screen "$text"'
    fi
    keys +
    wait_until "the picture at zoom 2" status_says "zoom 2 "
    keys q
    expect_exit 0
  done
done
echo PASS
