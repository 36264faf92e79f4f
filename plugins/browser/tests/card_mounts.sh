#!/usr/bin/env bash
# Small file systems for the card-copy test, where this machine lets us
# mount them (as root): $2/full fills after a few pictures, $2/locked is
# read-only. Each holds a file "mounted" when it is in place; without them
# the test that needs them is skipped.
#   card_mounts.sh mount|unmount FOLDER
set -u
action=$1 base=$2
case $action in
  mount)
    mkdir -p "$base/full" "$base/locked"
    for d in full locked; do mountpoint -q "$base/$d" && umount -l "$base/$d"; done
    [ "$(id -u)" = 0 ] || exit 0
    mount -t tmpfs -o size=320k,mode=0777 card_full "$base/full" 2>/dev/null || exit 0
    touch "$base/full/mounted"
    if mount -t tmpfs -o size=64k,mode=0777 card_locked "$base/locked" 2>/dev/null; then
      mkdir -p "$base/locked/DCIM/100NORVA"
      touch "$base/locked/mounted"
      mount -o remount,ro "$base/locked" 2>/dev/null || { umount -l "$base/locked"; rm -f "$base/locked/mounted"; }
    fi
    ;;
  unmount)
    for d in full locked; do mountpoint -q "$base/$d" 2>/dev/null && umount -l "$base/$d"; done
    ;;
esac
exit 0
