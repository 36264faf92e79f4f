#!/usr/bin/env bash
# A small memory volume for the disk-full tests, where this machine lets us
# mount one (as root): $2/small, 4 MB, holding a file "mounted" while it is
# in place. Without it the tests that need it are skipped with a message.
# The cleanup step takes it away again, also after a run that was stopped.
#   small_volume.sh mount|unmount FOLDER
set -u
action=$1 base=$2
case $action in
  mount)
    mkdir -p "$base/small"
    mountpoint -q "$base/small" && umount -l "$base/small"
    [ "$(id -u)" = 0 ] || exit 0
    mount -t tmpfs -o size=4m,mode=0777 backup_small "$base/small" 2>/dev/null || exit 0
    touch "$base/small/mounted"
    ;;
  unmount)
    mountpoint -q "$base/small" 2>/dev/null && umount -l "$base/small"
    ;;
esac
exit 0
