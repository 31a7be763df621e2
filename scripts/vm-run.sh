#!/usr/bin/env bash
# Runs a shell command inside a small emulated PC whose own kernel runs 32-bit
# x86 programs, for machines whose kernel refuses them (wine's 32-bit loader then
# fails with "Exec format error").
#
# Usage: scripts/vm-run.sh 'command'
#
# The PC is qemu's full-system emulator in software (no KVM needed) booting the
# distribution's kernel (/boot/vmlinuz-*, package linux-image-amd64) from a tiny
# initramfs made at each run from busybox and that kernel's own virtio and 9p
# modules. Its root file system is this machine's root, shared read-only; the
# checkout (or VORLA_VM_SHARE) is shared read-write at the same path; /tmp, /run
# and /dev/shm are fresh in-memory file systems. The command runs with bash, as
# this user, in the current folder (which must be on the root or in the share),
# with HOME=/tmp and this environment's VORLA_*, CI, SOURCE_DATE_EPOCH, LANG,
# LC_ALL and TZ.
#
# Its output is the command's output (the PC's own console goes to a log) and
# its exit status is the command's. A PC that does not start the command within
# VORLA_VM_BOOT_TIMEOUT seconds (default 120), or whose command has not finished
# within VORLA_VM_TIMEOUT seconds (default 3600), is stopped and reported as a
# failure with the last lines of its console, as is a kernel panic.
#
# Settings: VORLA_VM_KERNEL (default: the newest /boot/vmlinuz-*),
# VORLA_VM_MEMORY (default 6G), VORLA_VM_CPUS (default: this machine's cores),
# VORLA_VM_SHARE (default: the checkout this script is in), VORLA_VM_LOGLEVEL
# (the PC kernel's console log level, default 3: errors), VORLA_VM_KEEP (when
# set, keeps the run's folder with the initramfs and the console log).
# Needs qemu-system-x86, linux-image-amd64 and busybox-static
# (scripts/install-deps.sh vm).
set -euo pipefail

usage() { echo "usage: $0 'command'" >&2; exit 2; }
[ $# -eq 1 ] || usage
command=$1

fail() { echo "vm-run: $*" >&2; exit 1; }

share=$(cd "${VORLA_VM_SHARE:-$(dirname "$0")/..}" && pwd -P)
here=$(pwd -P)
# The PC sees this machine's root, but its /tmp, /run and /dev are its own.
case "$here/" in
  "$share"/*) ;;
  /tmp/* | /run/* | /dev/*) fail "the current folder $here is not in the PC (only the root and $share are shared)" ;;
esac
boot_limit=${VORLA_VM_BOOT_TIMEOUT:-120}
run_limit=${VORLA_VM_TIMEOUT:-3600}

# The kernel and its modules.
kernel=${VORLA_VM_KERNEL:-}
if [ -z "$kernel" ]; then
  kernel=$(ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1 || true)
  [ -n "$kernel" ] || fail "no kernel in /boot (scripts/install-deps.sh vm installs linux-image-amd64)"
fi
[ -f "$kernel" ] || fail "no kernel at $kernel"
[ -r "$kernel" ] || fail "cannot read the kernel $kernel (run as root, or make it readable)"
case "${kernel##*/}" in
  vmlinuz-?*) version=${kernel##*/vmlinuz-} ;;
  *) fail "the kernel $kernel is not named vmlinuz-<version>: its modules cannot be found" ;;
esac
[ -d "/lib/modules/$version" ] || fail "no modules for the kernel $kernel in /lib/modules/$version"
for tool in qemu-system-x86_64 cpio; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps.sh vm installs it)"
done
busybox=/bin/busybox
[ -x "$busybox" ] && "$busybox" --list 2>/dev/null | grep -qx switch_root ||
  fail "no static busybox at $busybox (scripts/install-deps.sh vm installs busybox-static)"
ldd "$busybox" >/dev/null 2>&1 && fail "$busybox is linked dynamically: install busybox-static"

work=$(mktemp -d "${TMPDIR:-/tmp}/vm-run.XXXXXX")
qemu_pid=""
cleanup() {
  [ -n "$qemu_pid" ] && kill "$qemu_pid" 2>/dev/null || true
  [ -n "${VORLA_VM_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p "$work/initramfs"/{bin,dev,proc,sys,newroot,modules} "$work/control"
cp "$busybox" "$work/initramfs/bin/busybox"

# The modules that mount a 9p share over virtio, with what they depend on, in
# load order (a module after everything it needs).
ordered=()
add_module() {
  local name=$1 dependency file
  case " ${ordered[*]:-} " in *" $name "*) return ;; esac
  file=$(modinfo -k "$version" -F filename "$name" 2>/dev/null) || fail "kernel $version has no module $name"
  [ "$file" = "(builtin)" ] && return
  for dependency in $(modinfo -k "$version" -F depends "$name" | tr ',' ' '); do
    add_module "$dependency"
  done
  case "$file" in
    *.ko) cp "$file" "$work/initramfs/modules/$name.ko" ;;
    *.ko.xz) xz -dc "$file" >"$work/initramfs/modules/$name.ko" ;;
    *.ko.zst) zstd -qdc "$file" >"$work/initramfs/modules/$name.ko" ;;
    *.ko.gz) gzip -dc "$file" >"$work/initramfs/modules/$name.ko" ;;
    *) fail "unexpected module file $file" ;;
  esac
  ordered+=("$name")
}
for module in virtio_pci virtio_console 9pnet_virtio 9p; do add_module "$module"; done

# What the command needs: its folder, the command itself, a few variables.
{
  printf 'cd %q || exit 125\n' "$here"
  for name in $(compgen -e); do
    case "$name" in
      VORLA_VM_*) ;;
      VORLA_* | CI | SOURCE_DATE_EPOCH | LANG | LC_ALL | TZ) printf 'export %s=%q\n' "$name" "${!name}" ;;
    esac
  done
  printf '%s\n' "$command"
} >"$work/control/command"

# The first program of the PC: loads the modules, mounts this machine's root and
# switches to it, then mounts fresh /proc, /sys, /dev/shm, /tmp and /run, the
# share and the control folder, and runs the command with its output on the
# virtio console. Every failure says what failed on the PC's console and powers
# off at once.
mount_options="trans=virtio,version=9p2000.L,msize=512000,cache=loose"
cat >"$work/initramfs/init" <<INIT
#!/bin/busybox sh
b=/bin/busybox
die() { echo "vm-run: in the PC: \$*"; \$b poweroff -f; }
\$b mount -t proc proc /proc
\$b mount -t devtmpfs dev /dev
for m in ${ordered[*]}; do \$b insmod /modules/\$m.ko || die "cannot load the module \$m"; done
\$b mount -t 9p -o $mount_options,ro hostroot /newroot || die "cannot mount the shared root"
\$b umount /proc
\$b mount --move /dev /newroot/dev
exec \$b switch_root /newroot \$b sh -c '
  b=$busybox
  die() { echo "vm-run: in the PC: \$*"; \$b poweroff -f; }
  \$b mount -t proc proc /proc && \$b mount -t sysfs sys /sys || die "cannot mount /proc and /sys"
  \$b mkdir -p /dev/shm /dev/pts && \$b mount -t tmpfs shm /dev/shm && \$b mount -t devpts pts /dev/pts || die "cannot mount /dev/shm"
  \$b mount -t tmpfs tmp /tmp && \$b chmod 1777 /tmp && \$b mount -t tmpfs run /run || die "cannot mount /tmp and /run"
  \$b mkdir -p /run/vm-run $(printf %q "$share") || die "cannot make the mount points"
  \$b mount -t 9p -o trans=virtio,version=9p2000.L control /run/vm-run || die "cannot mount the control folder"
  \$b mount -t 9p -o $mount_options share $(printf %q "$share") || die "cannot mount the share $(printf %q "$share")"
  \$b hostname vorla-vm
  \$b ip link set lo up 2>/dev/null
  \$b stty -F /dev/hvc0 raw -echo || die "no console for the command"
  \$b touch /run/vm-run/started
  export HOME=/tmp PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  /bin/bash -c "/bin/bash /run/vm-run/command </dev/null 2>&1 | /bin/cat; exit \\\${PIPESTATUS[0]}" >/dev/hvc0
  status=\$?
  \$b sync
  echo \$status >/run/vm-run/status
  \$b sync
  \$b sleep 1
  \$b poweroff -f'
INIT
chmod +x "$work/initramfs/init"
(cd "$work/initramfs" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initrd.gz"

# -cpu qemu64: wine's 32-bit processes die on their first iret under software
# emulation of richer models (-cpu max). The command's output comes out on a
# virtio console (stdio here); the PC's serial console goes to a log.
qemu-system-x86_64 \
  -accel tcg,thread=multi -cpu qemu64 -smp "${VORLA_VM_CPUS:-$(nproc)}" -m "${VORLA_VM_MEMORY:-6G}" \
  -nodefaults -display none -no-reboot \
  -kernel "$kernel" -initrd "$work/initrd.gz" \
  -append "console=ttyS0 loglevel=${VORLA_VM_LOGLEVEL:-3} panic=-1 rdinit=/init" \
  -serial "file:$work/console.log" \
  -device virtio-serial-pci -chardev stdio,id=out,signal=off -device virtconsole,chardev=out \
  -fsdev local,id=root,path=/,security_model=none,readonly=on,multidevs=remap \
  -device virtio-9p-pci,fsdev=root,mount_tag=hostroot \
  -fsdev "local,id=share,path=$share,security_model=none,multidevs=remap" \
  -device virtio-9p-pci,fsdev=share,mount_tag=share \
  -fsdev "local,id=control,path=$work/control,security_model=none" \
  -device virtio-9p-pci,fsdev=control,mount_tag=control \
  </dev/null 2>"$work/qemu.log" &
qemu_pid=$!

# Watch the PC: it must start the command in time and finish it in time.
started=$SECONDS
outcome=""
while kill -0 "$qemu_pid" 2>/dev/null; do
  if [ ! -f "$work/control/started" ] && [ $((SECONDS - started)) -ge "$boot_limit" ]; then
    outcome="the PC did not start the command within $boot_limit s"
    break
  fi
  if [ $((SECONDS - started)) -ge "$run_limit" ]; then
    outcome="the command did not finish within $run_limit s"
    break
  fi
  sleep 1
done
if [ -n "$outcome" ]; then
  kill "$qemu_pid" 2>/dev/null || true
fi
wait "$qemu_pid" 2>/dev/null || true
qemu_pid=""

if [ -z "$outcome" ] && [ -f "$work/control/status" ]; then
  exit "$(cat "$work/control/status")"
fi
if [ -z "$outcome" ]; then
  if grep -aq 'Kernel panic' "$work/console.log"; then
    outcome="the PC's kernel panicked"
  else
    outcome="the PC stopped before the command finished"
  fi
fi
{
  echo "vm-run: FAILED: $outcome (kernel $kernel)."
  said=$(grep -v 'terminating on signal' "$work/qemu.log" | tail -n 20 || true)
  [ -z "$said" ] || printf 'qemu said:\n%s\n' "$said" | sed '2,$s/^/  | /'
  if [ -s "$work/console.log" ]; then
    echo "Last lines of the PC's console:"
    tail -n 40 "$work/console.log" | tr -d '\r' | sed 's/^/  | /'
  else
    echo "The PC's console stayed empty."
  fi
} >&2
exit 1
