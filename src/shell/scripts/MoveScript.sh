# Swaps the copy made beside the Applications folder's bundle into place once the program has
# quit, sends the bundle it ran from to the Trash and starts the result.
#   $1 process number of the running program   $2 target bundle (its copy is "$2.new")
#   $3 applications-menu entry to write          $4 source bundle, $5 its name in the Trash and
#   $6 the Trash's record of it (all three empty when the source stays where it is)
pid=$1 target=$2 entry=$3 source=${4-} trashed=${5-} trashinfo=${6-}

wait_for_exit "$pid"
rm -rf -- "$target.old"
[ -e "$target" ] && mv -T -- "$target" "$target.old"
if mv -T -- "$target.new" "$target"; then
    rm -rf -- "$target.old"
    write_desktop_entry "$target" "$entry"
    if [ -n "$source" ]; then
        mv -T -- "$source" "$trashed" 2>/dev/null || rm -f -- "$trashinfo"
    fi
else
    [ -e "$target.old" ] && mv -T -- "$target.old" "$target"
    [ -n "$trashinfo" ] && rm -f -- "$trashinfo"
fi
launch "$target"
