# Shared by the move and install scripts, which the program runs detached through bash. Every
# path reaches them as a positional parameter, never inside their text.

# Waits while process $1 exists.
wait_for_exit() {
    while kill -0 "$1" 2>/dev/null; do
        sleep 0.3
    done
}

# Starts the program from $1 in a session of its own, so that it outlives this script: a bundle
# through its AppRun, a bare program directly. Fails when there is nothing to start.
launch() {
    local program=$1
    [ -d "$program" ] && program=$program/AppRun
    [ -f "$program" ] && [ -x "$program" ] || return 1
    setsid -f -- "$program" </dev/null >/dev/null 2>&1
}

# Writes the applications-menu entry of the bundle $1 to the file $2, replacing it whole.
write_desktop_entry() {
    local bundle=$1 entry=$2 command icon
    case $bundle in *[[:cntrl:]]*) return 1 ;; esac
    # Exec quotes the program: \ " ` $ take a backslash and % doubles, then every backslash is
    # escaped once more as the file's string syntax asks.
    command=$(printf '%s\n' "$bundle/AppRun" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g' -e 's/\\/\\\\/g')
    icon=$(printf '%s\n' "$bundle/vantelo.svg" | sed -e 's/\\/\\\\/g')
    mkdir -p -- "$(dirname -- "$entry")" || return 1
    printf '[Desktop Entry]\nType=Application\nName=Vantelo\nComment=Plays videos on the monitors of this computer for live shows\nExec="%s"\nIcon=%s\nTerminal=false\nCategories=AudioVideo;Video;Player;\n' \
        "$command" "$icon" >"$entry.new" && mv -f -- "$entry.new" "$entry"
}
