# Installs an unpacked, verified update once the program has quit, keeping the old bundle until
# the new one is in place, and starts the result. Every step is recorded in the log.
#   $1 log file   $2 process number of the running program   $3 target bundle
#   $4 the new bundle   $5 the running copy   $6 applications-menu entry to write
log=$1 pid=$2 target=$3 new=$4 current=$5 entry=$6

mkdir -p -- "$(dirname -- "$log")"
exec >>"$log" 2>&1 || exec >/dev/null 2>&1
echo "=== update $(date) from $current to $target"
wait_for_exit "$pid"
rm -rf -- "$target.new" "$target.old"
if cp -a -- "$new" "$target.new"; then
    if [ -e "$target" ] && ! mv -T -- "$target" "$target.old"; then
        echo "cannot move old app"
        rm -rf -- "$target.new"
        launch "$current"
        exit 1
    fi
    if mv -T -- "$target.new" "$target"; then
        rm -rf -- "$target.old"
        echo "installed"
        write_desktop_entry "$target" "$entry"
    else
        echo "swap failed, restoring"
        [ -e "$target.old" ] && mv -T -- "$target.old" "$target"
    fi
else
    echo "copy failed"
    rm -rf -- "$target.new"
fi
launch "$target" || launch "$current"
