#!/usr/bin/env bash
# Runs CI's test command on a fresh minimal Debian of the given release
# (bookworm, trixie, ...): a minbase chroot made by debootstrap, a clean
# clone of this working tree's HEAD in it with shared/ beside it as CI has
# them, and .ci/run inside (or the command given, run by bash in the
# clone). Prints the run's closing lines and passes its exit status on; the
# whole log stays in build/check-distro-SUITE.log.
# The test packages are installed first; the command then runs without a
# network. Needs root (or sudo) and the network to the Debian mirror. Everything it
# mounts is unmounted and the chroot removed when it ends, also on failure
# or interrupt.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 SUITE [COMMAND] (SUITE for example bookworm or trixie)" >&2
  exit 2
fi
suite=$1
command=${2:-.ci/run}
top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel) || exit 1
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -E bash "$0" "$@"
fi

# CI has the project's shared files beside its clone.
shared=$(cd "$top/.." && pwd)/shared
if [ ! -d "$shared" ]; then
  echo "check-distro: no shared/ beside $top" >&2
  exit 1
fi

if ! command -v debootstrap >/dev/null; then
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends debootstrap || exit 1
fi

# The mirror this machine's own apt uses, for the release and its security
# updates.
apt_uris() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
    2>/dev/null |
    sed -nE 's/^deb +(\[[^]]*\] +)?([^ ]+).*/\2/p; s/^URIs: *//p' | tr ' ' '\n'
}
mirror=$(apt_uris | grep -E '/debian/?$' | head -n 1)
security=$(apt_uris | grep -E '/debian-security/?$' | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
security=${security:-http://deb.debian.org/debian-security}

root=$(mktemp -d "${TMPDIR:-/var/tmp}/check-distro-$suite.XXXXXX") || exit 1
mkdir -p "$top/build"
log=$top/build/check-distro-$suite.log

# Ends what still runs inside the chroot (an Xvfb, a wineserver), unmounts
# what was mounted into it, innermost first, and removes it, but only once
# nothing is mounted there any more.
cleanup() {
  local pid pids attempt
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    pids=()
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
    done
    [ ${#pids[@]} -eq 0 ] && break
    if [ "$attempt" -lt 5 ]; then kill "${pids[@]}" 2>/dev/null; else kill -9 "${pids[@]}" 2>/dev/null; fi
    sleep 1
  done
  local mount
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts |
    sort -r | while read -r mount; do
      umount "$mount" 2>/dev/null || umount -l "$mount"
    done
  if awk -v root="$root" '$2 == root || index($2, root "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mounts; then
    echo "check-distro: $root is still mounted; left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

started=$(date +%s)
elapsed() { echo "$(( ($(date +%s) - started) / 60 )) min $(( ($(date +%s) - started) % 60 )) s"; }

echo "check-distro: debootstrap --variant=minbase $suite from $mirror into $root"
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$log" 2>&1; then
  tail -n 20 "$log"
  echo "check-distro: debootstrap failed"
  exit 1
fi
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount -t proc proc "$root/proc" &&
  mount -t sysfs sysfs "$root/sys" &&
  mount --bind /dev "$root/dev" &&
  mount --bind /dev/pts "$root/dev/pts" &&
  mount --bind /dev/shm "$root/dev/shm" || exit 1

# A clean clone of HEAD (not of the uncommitted changes), and shared/ beside it.
head=$(git -C "$top" rev-parse HEAD)
mkdir -p "$root/ci"
git clone -q --no-checkout "$top" "$root/ci/engine" &&
  git -C "$root/ci/engine" checkout -q "$head" &&
  cp -a "$shared/." "$root/ci/shared" || exit 1
echo "check-distro: $(git -C "$top" log -1 --format='%h %s' "$head")"
echo "check-distro: chroot ready after $(elapsed); running $command (log: $log)"

# Runs $2 in the clone inside the chroot, with chroot started by $1 (a
# command and its arguments). Nothing of the caller's session (DISPLAY,
# XDG_RUNTIME_DIR, ...) goes in. In the background, so that a signal ends
# this script (and the cleanup ends the run) at once rather than after it.
in_chroot() {
  $1 chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /ci/engine && $2" >>"$log" 2>&1 </dev/null &
  wait $!
}
# The packages first, over the network; then the run in a network
# namespace of its own. X servers listen on abstract sockets, which a
# chroot does not keep apart: a screen in here and one of the host's (or of
# another check-distro's) with the same number would take each other's
# clients.
in_chroot env "bash scripts/install-deps.sh --tests"
status=$?
if [ "$status" -eq 0 ]; then
  in_chroot "unshare --net" "$command"
  status=$?
fi

echo "--- $suite: closing lines of $command ---"
# From the reliability line on when the tests got that far.
if grep -q '^reliability: ' "$log"; then
  tac "$log" | sed '/^reliability: /q' | tac
else
  tail -n 15 "$log"
fi
echo "check-distro: $suite: $command exited with $status after $(elapsed) in all"
exit $status
