#!/usr/bin/env bash
# Checks the package that scripts/package.sh built as a user would meet it: installs it with
# apt-get, starts the installed client under a virtual display and looks at its window (title,
# class against the desktop entry's StartupWMClass), at the web-process extension it loads from
# /usr/lib/korvanta-tech-desktop and at the desktop entry's icon; then removes the package.
# Installs system-wide: meant for CI machines.
set -euo pipefail
cd "$(dirname "$0")/.."
package=korvanta-tech-desktop
identifier=tz.co.korvantarivo.desktop
title="Korvanta Rivo Solutions"
entry=/usr/share/applications/$identifier.desktop
deb=$(ls build/${package}_*.deb)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
fail() { echo "package check: $*" >&2; exit 1; }
entry_key() { sed -n "s/^$1=//p" "$entry" | head -n1; }

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "./$deb"

[ "$(command -v $package)" = "/usr/bin/$package" ] || fail "$package is not on the PATH"
[ "$(grep -ac __ORVIK_BUNDLE_TYPE_VAR_DEB "/usr/lib/$package/$package")" = 1 ] || fail "no DEB bundle marker"
[ -f "$entry" ] || fail "no desktop entry $entry"
command -v "$(entry_key Exec)" >/dev/null || fail "the entry's Exec does not resolve"

# The entry's icon, as an icon theme finds it: a PNG of the directory's size in hicolor.
icon=$(entry_key Icon)
found=0
for file in /usr/share/icons/hicolor/*/apps/"$icon".png; do
  [ -f "$file" ] || continue
  folder=$(basename "$(dirname "$(dirname "$file")")")  # 128x128 or 128x128@2
  size=${folder%%x*}
  [[ $folder == *@2 ]] && size=$((size * 2))
  [ "$(identify -format %w "$file")" = "$size" ] || fail "$file is not $size pixels wide"
  found=$((found + 1))
done
[ "$found" -ge 3 ] || fail "the icon $icon resolves at $found sizes, not at every size of icons/"

# The installed client, started from the PATH as the launcher does.
data_home=$(mktemp -d)
report=$(mktemp)
XDG_DATA_HOME="$data_home" WEBKIT_DISABLE_COMPOSITING_MODE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -u
  title=$1 class=$2 report=$3
  korvanta-tech-desktop >/dev/null 2>&1 & client=$!
  id=""
  for _ in $(seq 1 300); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk "{print \$1}" | head -n1)
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "no window titled $title" > "$report"; kill "$client"; exit 1; }
  xprop -id "$id" WM_CLASS | grep -qF "\"$class\", \"$class\"" ||
    { echo "window class: $(xprop -id "$id" WM_CLASS)" > "$report"; kill "$client"; exit 1; }
  extension=""
  for _ in $(seq 1 150); do
    for stat in /proc/[0-9]*/stat; do
      [ "$(cut -d" " -f4 "$stat" 2>/dev/null)" = "$client" ] || continue
      grep -qs "/usr/lib/korvanta-tech-desktop/web-extensions/" "$(dirname "$stat")/maps" && extension=yes
    done
    [ -n "$extension" ] && break
    sleep 0.2
  done
  [ -n "$extension" ] || { echo "no web process loaded the installed extension" > "$report"; kill "$client"; exit 1; }
  kill -0 "$client" || { echo "the client ended on its own" > "$report"; exit 1; }
  kill "$client"; wait "$client" || true
' _ "$title" "$(entry_key StartupWMClass)" "$report" || fail "$(cat "$report")"
rm -rf "$data_home" "$report"

DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q $package
[ ! -e "/usr/bin/$package" ] && [ ! -e "$entry" ] && [ ! -e "/usr/lib/$package" ] || fail "files left after removal"
echo "package check: $deb installs, starts with its window, icon and class, and removes cleanly"
