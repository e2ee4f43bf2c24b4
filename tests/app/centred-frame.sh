#!/usr/bin/env bash
# Under a window manager that frames windows (Openbox), the window's frame,
# title bar included, is centred on the screen, and its hints allow no
# maximize (Openbox still draws a maximize button that does nothing where
# hiding it would move the minimize button: its own rule).
# usage: centred-frame.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$(realpath "$0")")
inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<INNER
set -eu
openbox >/dev/null 2>&1 &
sleep 0.5
IPBLOCKS_NO_BANNER=1 QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
window=\$(xdotool search --sync --onlyvisible --class ipblocks | head -n 1)
sleep 1
eval "\$(xdotool getwindowgeometry --shell "\$window")"
extents=\$(xprop -id "\$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r left right top bottom <<<"\$extents"
screen=\$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) .*/\1 \2/p')
read -r screen_width screen_height <<<"\$screen"
# xwininfo gives the client's place on screen; the frame surrounds it.
client_x=\$(xwininfo -id "\$window" | sed -n 's/.*Absolute upper-left X: *//p')
client_y=\$(xwininfo -id "\$window" | sed -n 's/.*Absolute upper-left Y: *//p')
frame_cx=\$(( client_x - left + (WIDTH + left + right) / 2 ))
frame_cy=\$(( client_y - top + (HEIGHT + top + bottom) / 2 ))
actions=\$(xprop -id "\$window" _NET_WM_ALLOWED_ACTIONS)
case \$actions in
    *_NET_WM_ACTION_MINIMIZE*) ;;
    *) echo "FAIL: no minimize among the allowed actions: \$actions"; exit 1 ;;
esac
case \$actions in
    *MAXIMIZE*|*RESIZE*) echo "FAIL: maximize or resize allowed: \$actions"; exit 1 ;;
esac
echo "frame extents \$left \$right \$top \$bottom; frame centre \$frame_cx,\$frame_cy; screen centre \$(( screen_width / 2 )),\$(( screen_height / 2 ))"
kill %2
[ \$(( frame_cx - screen_width / 2 )) -ge -1 ] && [ \$(( frame_cx - screen_width / 2 )) -le 1 ] &&
    [ \$(( frame_cy - screen_height / 2 )) -ge -1 ] && [ \$(( frame_cy - screen_height / 2 )) -le 1 ]
INNER
"$here/../with-xvfb.sh" -s 1280x800x24 bash "$inner"
