# shellcheck shell=bash
# Sourced by the compositor tests. one_size PROTOCOL: whether the client's
# WAYLAND_DEBUG log gives its toplevel one size, 548x399 and the 28-pixel
# title bar, as its last minimum and maximum (a maximum of 0x0, Qt's own,
# says "any size", and mutter and KWin then offer maximize and resize).
# libwayland names an object xdg_toplevel@15 up to 1.22, xdg_toplevel#15 from
# 1.23.
one_size() {
    local protocol=$1 min max
    min=$(grep -oE 'xdg_toplevel[@#][0-9]+\.set_min_size\([0-9]+, [0-9]+\)' "$protocol" | tail -n 1)
    max=$(grep -oE 'xdg_toplevel[@#][0-9]+\.set_max_size\([0-9]+, [0-9]+\)' "$protocol" | tail -n 1)
    if [[ ${min#*.} != 'set_min_size(548, 427)' || ${max#*.} != 'set_max_size(548, 427)' ]]; then
        echo "FAIL: the window does not have one size: ${min#*.} ${max#*.}"
        return 1
    fi
}
