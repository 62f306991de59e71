#!/bin/busybox sh
# The first process of the board's guest (BusyBox's sh): brings up the
# machine's panel, keyboard and backlight, lays out the terminal's files,
# and reads shell commands from the console for the host's checks.
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin:/usr/sbin
mkdir -p /proc /sys /dev /tmp
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
echo 1 >/proc/sys/kernel/printk

# The drivers, each after what it needs (the host listed them in that order).
while read -r module; do
  insmod "/lib/modules/$module" 2>/dev/null
done </etc/board/modules

# The devices come up asynchronously: wait for them, 20 s at most.
keyboard() {
  for name in /sys/class/input/event*/device/name; do
    case $(cat "$name" 2>/dev/null) in
      *[Kk]eyboard*) n=${name%/device/name}; echo "/dev/input/${n##*/}"; return 0 ;;
    esac
  done
  return 1
}
backlight() {
  for b in /sys/class/backlight/*; do
    [ -e "$b/brightness" ] && { echo "$b"; return 0; }
  done
  return 1
}
tries=0
until [ -c /dev/fb0 ] && keyboard >/dev/null && backlight >/dev/null; do
  tries=$((tries + 1))
  [ $tries -lt 400 ] || break
  usleep 50000
done

# The kernel's console must not draw on the panel.
for c in /sys/class/vtconsole/vtcon*; do
  grep -q 'frame buffer' "$c/name" 2>/dev/null && echo 0 >"$c/bind"
done

# The terminal's partitions (images of fixed size) and its service
# controller: a reader that keeps the FIFO open and logs what arrives.
cp /board/dev/* /dev/
mkfifo /tmp/svcctl
exec 3<>/tmp/svcctl
cat <&3 >/tmp/svcctl.log &

# What the host's checks start the server with.
echo "KEYBOARD=$(keyboard)" >/tmp/board.env
echo "BACKLIGHT=$(backlight)" >>/tmp/board.env
stty -echo </dev/console 2>/dev/null
echo "board: fb0 $(cat /sys/class/graphics/fb0/virtual_size 2>/dev/null)" \
  "$(cat /sys/class/graphics/fb0/bits_per_pixel 2>/dev/null) bpp," \
  "keyboard $(keyboard), backlight $(backlight)"
echo "board: ready"

# The host's commands: a line "N COMMAND" runs COMMAND (standard input
# /dev/null) and prints "@@N@@ STATUS" on a line of its own after its output;
# the console's echo is off. The loop's variables have names that no command
# sets.
while IFS= read -r board_line; do
  board_n=${board_line%% *}
  eval "${board_line#* }" </dev/null
  printf '\n@@%s@@ %d\n' "$board_n" $?
done </dev/console >/dev/console 2>&1
poweroff -f
