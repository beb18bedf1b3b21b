# Sourced by the shell-script tests. start_xvfb DIR starts a private X server
# (the display number comes from Xvfb itself, never a guess), sets xvfb_pid and
# display, and keeps its log in DIR. Needs a fail function.
start_xvfb() {
    local dir=$1 display_fd
    exec {display_fd}>"$dir/display"
    Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {display_fd}>&-
    for _ in $(seq 200); do
        grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$dir/xvfb.log" >&2; fail "Xvfb ended at start"; }
        sleep 0.1
    done
    display=$(head -n1 "$dir/display")
    [ -n "$display" ] || fail "Xvfb reported no display number"
}
