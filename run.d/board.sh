# The board test: the static ARM server on a real Debian ARM kernel under
# qemu-system-arm (TCG), checked from the host (tests/board/).

EXTRA_HELP+="  test-board       boot Debian's ARM kernel under qemu-system-arm on two
                   machines (virt: virtio GPU and keyboard, gpio-backlight;
                   vexpress-a9: PL111 panel, PS/2 keyboard) with the static
                   server, uictl and BusyBox in an initramfs, and check the
                   frames, keys, backlight and factory reset from the host;
                   guest packages cached in build/test-board/
"
TEST_EXTRAS+=(cmd_test_board)
TEST_TITLES[cmd_test_board]="the board test on a real ARM kernel"

BOARD_PACKAGES=(qemu-system-arm kmod cpio device-tree-compiler python3 gzip)
BOARD_DIR=build/test-board
# The guest is Debian 12's on every host: its armmp kernel has the PL111's
# frame-buffer driver (Debian 13's has no PL111 driver at all).
BOARD_GUEST_SUITE=bookworm
# The kernel's modules the machines need, each loaded with what it depends
# on: the virtio GPU and keyboard (virt), the PS/2 controller (vexpress),
# input events and the GPIO backlight (both).
BOARD_MODULES=(virtio_pci virtio-gpu virtio_input evdev gpio_backlight ambakmi)

# board_apt apt-get|apt-cache ARGS: on an armhf-only state of the board's own (lists, cache, status
# under build/test-board/apt), so that the machine's dpkg architectures and
# package lists stay as they are.
board_apt() {
  local a=$ROOT/$BOARD_DIR/apt
  local tool=$1
  shift
  "$tool" -q -o APT::Architecture=armhf -o APT::Architectures::=armhf \
    -o Dir::State::Lists="$a/lists" -o Dir::Cache="$a/cache" -o Dir::State::status="$a/status" \
    -o Dir::Etc::SourceList="$a/sources.list" -o Dir::Etc::SourceParts=/nonexistent "$@"
}

# The Debian archive this machine's apt uses (its first one that is not the
# security archive).
board_mirror() {
  local uri
  uri=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null |
        grep -v -- '-security' | grep -m1 '/debian/*$') || uri=http://deb.debian.org/debian/
  echo "${uri%/}"
}

# The guest's kernel and BusyBox, downloaded once and unpacked into
# build/test-board/guest/; prints the kernel's version.
board_guest() {
  local d=$BOARD_DIR
  if [ ! -f "$d/guest/.done" ]; then
    log "guest packages: Debian $BOARD_GUEST_SUITE armhf linux-image-armmp and busybox-static (once, into $d/)" >&2
    rm -rf "$d/apt" "$d/debs" "$d/guest"
    mkdir -p "$d/apt/lists/partial" "$d/apt/cache/archives/partial" "$d/debs" "$d/guest"
    : >"$d/apt/status"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(board_mirror) $BOARD_GUEST_SUITE main" \
      >"$d/apt/sources.list"
    board_apt apt-get update -qq >/dev/null || die "apt-get update for the guest's packages failed"
    local kernel
    kernel=$(board_apt apt-cache depends linux-image-armmp 2>/dev/null |
             awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
    [ -n "$kernel" ] || die "no linux-image-armmp for armhf in $BOARD_GUEST_SUITE"
    (cd "$d/debs" && board_apt apt-get download "$kernel" busybox-static 2>&1 |
                       { grep -v '^W: Download is performed unsandboxed' || true; }) >&2 ||
      die "downloading $kernel and busybox-static failed"
    local deb
    for deb in "$d"/debs/*.deb; do dpkg-deb -x "$deb" "$d/guest"; done
    touch "$d/guest/.done"
  fi
  local version
  version=$(cd "$d/guest/boot" && ls vmlinuz-* | head -1)
  echo "${version#vmlinuz-}"
}

# board_initramfs KVER OUT: BusyBox, the kernel's modules, the static server
# and uictl, the pictures, and the partition images of a fresh device root
# (the extension 305, as the golden frames have it) at the terminal's paths.
board_initramfs() {
  local kver=$1 out=$2 guest=$ROOT/$BOARD_DIR/guest
  local stage=$BOARD_DIR/initramfs
  rm -rf "$stage"
  mkdir -p "$stage"/{bin,etc/board,board/dev,usr/sbin,usr/bin,usr/etc/icon}
  cp "$guest/bin/busybox" "$stage/bin/"
  cp tests/board/init.sh "$stage/init"
  chmod +x "$stage/init"

  # Each module with what it needs, in the order to load them (the guest's
  # init takes them in the order of etc/board/modules), from the
  # modules.dep that depmod makes in the unpacked tree.
  local moddir=$guest/lib/modules/$kver
  [ -f "$moddir/modules.dep" ] || /sbin/depmod -b "$guest" "$kver"
  local m line path rel
  : >"$stage/etc/board/modules"
  for m in "${BOARD_MODULES[@]}"; do
    /sbin/modprobe -d "$guest" -S "$kver" --show-depends "$m" >"$stage/deps" ||
      die "kernel $kver has no module $m"
    while read -r line; do
      [ "${line%% *}" = insmod ] || continue  # "builtin ...": in the kernel
      path=${line#insmod }
      path=${path%% *}
      rel=${path#"$moddir"/}
      [[ $rel == *.ko ]] || die "module $rel is compressed; the board's init loads plain .ko files"
      grep -qxF "$rel" "$stage/etc/board/modules" && continue
      mkdir -p "$stage/lib/modules/$(dirname "$rel")"
      cp "$path" "$stage/lib/modules/$rel"
      echo "$rel" >>"$stage/etc/board/modules"
    done <"$stage/deps"
  done
  rm "$stage/deps"

  cp "$(arm_dir static)/server/uisvr" "$stage/usr/sbin/"
  cp "$(arm_dir static)/client/uictl" "$stage/usr/bin/"
  arm-linux-gnueabi-strip "$stage/usr/sbin/uisvr" "$stage/usr/bin/uictl"
  cp assets/{startup,wallpaper,title,mute,call}.bmp "$stage/usr/etc/icon/"

  local root=$BOARD_DIR/devroot
  rm -rf "$root"
  build/sim/uisvr-devroot --dir "$root" --phone 305 >"$BOARD_DIR/devroot.log" 2>&1 &
  local pid=$!
  wait_until 20 grep -q '^device root:' "$BOARD_DIR/devroot.log" ||
    { kill "$pid" 2>/dev/null; die "the device root did not come up: $(cat "$BOARD_DIR/devroot.log")"; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  cp "$root"/dev/{syscfg,hwinfo,fla5,fla6,fla7} "$stage/board/dev/"

  (cd "$stage" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) | gzip -1 >"$out"
}

cmd_test_board() {
  local t0=$SECONDS
  ensure_packages "${BOARD_PACKAGES[@]}"
  arm_build static
  configure_build build
  local t1=$SECONDS
  mkdir -p "$BOARD_DIR"
  local kver
  kver=$(board_guest)
  local t2=$SECONDS
  board_initramfs "$kver" "$BOARD_DIR/initramfs.gz"
  local guest=$BOARD_DIR/guest machine failed=0
  local t3=$SECONDS
  for machine in virt vexpress-a9; do
    log "board $machine: Linux $kver under qemu-system-arm -M $machine"
    /usr/bin/python3 -B tests/board/board.py --machine "$machine" --kernel "$guest/boot/vmlinuz-$kver" \
      --initrd "$BOARD_DIR/initramfs.gz" --dtb-base "$guest/usr/lib/linux-image-$kver/vexpress-v2p-ca9.dtb" \
      --work "$BOARD_DIR/run" || failed=1
  done
  log "board: builds $((t1 - t0)) s, guest packages $((t2 - t1)) s, initramfs $((t3 - t2)) s, machines $((SECONDS - t3)) s"
  [ $failed -eq 0 ] || die "board test failed (consoles and screendumps in $BOARD_DIR/run/)"
}
