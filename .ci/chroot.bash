# A bare Debian 12 chroot made with debootstrap from the archive this machine's apt sources
# name, for .ci/fresh-machine and .ci/debian. Sourced by them; they define say and fail.
#   chroot_create ROOT LOG [DEBOOTSTRAP_OPTION...]  debootstrap minbase into ROOT, mount
#                                                   /proc, /dev and /dev/pts there
#   chroot_bind DIR ROOT_DIR                        bind DIR onto ROOT_DIR (made if missing)
#   chroot_run ROOT USERSPEC DIR COMMAND            COMMAND by /bin/sh in DIR inside ROOT as
#                                                   USERSPEC, with a clean environment
#   chroot_remove ROOT [KEEP]                       unmount all, then remove ROOT unless KEEP
#                                                   is true; for the caller's EXIT trap
# ARCHIVE=URI overrides the archive.

# The first archive that the apt sources name for bookworm, in either format: one-line
# "deb [options] URI SUITE COMPONENT..." entries and deb822 stanzas.
archive_from_apt_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk '$1 == "deb" {
           i = 2
           if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           if ($(i + 1) == "bookworm") { print $i; exit }
         }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk 'BEGIN { RS = "" }
         {
           types = uris = suites = ""; enabled = 1
           n = split($0, lines, "\n")
           for (l = 1; l <= n; l++) {
             line = lines[l]
             if (line ~ /^#/) continue
             if (sub(/^Types:[ \t]*/, "", line)) types = " " line " "
             else if (sub(/^URIs:[ \t]*/, "", line)) uris = line
             else if (sub(/^Suites:[ \t]*/, "", line)) suites = " " line " "
             else if (line ~ /^Enabled:[ \t]*no/) enabled = 0
           }
           if (enabled && types ~ / deb / && suites ~ / bookworm /) {
             split(uris, first, /[ \t]+/); print first[1]; exit
           }
         }' "$file"
  done
}

chroot_mounted=()

chroot_create() {
  local root=$1 log=$2 archive mount_point
  shift 2
  archive=${ARCHIVE:-$(archive_from_apt_sources | head -n 1)}
  [[ -n $archive ]] || fail "no bookworm archive in the apt sources; set ARCHIVE=URI"
  debootstrap --variant=minbase "$@" bookworm "$root" "$archive" >"$log" 2>&1 ||
    fail "debootstrap failed; its output is in $log"
  mount -t proc proc "$root/proc"
  chroot_mounted+=("$root/proc")
  for mount_point in dev dev/pts; do
    mount --bind "/$mount_point" "$root/$mount_point"
    chroot_mounted+=("$root/$mount_point")
  done
}

chroot_bind() {
  mkdir -p "$1" "$2"
  mount --bind "$1" "$2"
  chroot_mounted+=("$2")
}

chroot_run() {
  local root=$1 userspec=$2 dir=$3 command=$4 home=/root
  [[ ${userspec%%:*} == root ]] || home=/home/${userspec%%:*}
  chroot --userspec="$userspec" "$root" /usr/bin/env -i HOME="$home" TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/sh -c "cd $dir && $command"
}

chroot_remove() {
  local root=$1 keep=${2:-false} i
  for ((i = ${#chroot_mounted[@]} - 1; i >= 0; i--)); do
    umount "${chroot_mounted[i]}" || { say "could not unmount ${chroot_mounted[i]}; $root is left"; return; }
  done
  chroot_mounted=()
  if [[ $keep == true ]]; then
    say "kept the chroot in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
