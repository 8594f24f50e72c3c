#!/usr/bin/env bash
# The Windows installer under Wine, as a user without administrator rights meets it: a silent
# install into a fresh Wine prefix puts the files, the Start-menu shortcut (with the application
# user model id) and the installed-programs entry in place; the installed program starts and
# reaches the missing-engine dialog; a silent uninstall leaves no file and no entry behind.
# Needs a display (scripts/test-windows.sh gives it a virtual one) and the packaged installer.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="$PWD/build-windows"
version="$(sed -n 's/^project(korvanta_rivo_desktop VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
setup="$tree/korvanta-tech-desktop-$version-setup.exe"
[ -f "$setup" ] || { echo "test-windows-installer: $setup is missing (scripts/package-windows.sh)" >&2; exit 1; }

export WINEPREFIX="$tree/installer-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
rm -rf "$WINEPREFIX"
wineboot -i && wineserver -w

failures=0
check() {  # check <description> <command...>
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
install_dir="$user_dir/AppData/Local/Programs/Korvanta Rivo"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Korvanta Rivo.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tz.co.korvantarivo.desktop'
windows_install_dir="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Korvanta Rivo"

# What the user's folders hold before: the uninstall must come back to exactly this.
snapshot() { (cd "$user_dir" && find . -path ./Temp -prune -o -print | LC_ALL=C sort); }
before="$(snapshot)"

wine "$setup" /S
wineserver -w

for file in korvanta-tech-desktop.exe WebView2Loader.dll copyright.txt uninstall.exe; do
  check "installed $file" test -f "$install_dir/$file"
done
check "installed program is the built one" cmp -s "$install_dir/korvanta-tech-desktop.exe" "$tree/bin/korvanta-tech-desktop.exe"
check "Start-menu shortcut" test -f "$shortcut"
if [ -f "$shortcut" ]; then
  read_status=0
  read_back="$(wine "$tree/bin/orvik_shortcut_tool.exe" read "C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Korvanta Rivo.lnk" | tr -d '\r')" || read_status=$?
  check "shortcut target" test "$(sed -n 1p <<<"$read_back")" = "$windows_install_dir\\korvanta-tech-desktop.exe"
  if [ "$read_status" -eq 3 ]; then
    # Wine's shortcuts have no property store: the id is set on Windows only (docs/windows-check.md).
    echo "skipped: shortcut application user model id (Wine keeps no shortcut properties)"
  else
    check "shortcut application user model id" test "$(sed -n 2p <<<"$read_back")" = "tz.co.korvantarivo.desktop"
  fi
fi
entry="$(wine reg query "$key" 2>/dev/null | tr -d '\r' || true)"
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }
check "uninstall entry name" test "$(value DisplayName)" = "Korvanta Rivo"
check "uninstall entry publisher" test "$(value Publisher)" = "Korvanta Rivo Solutions"
check "uninstall entry version" test "$(value DisplayVersion)" = "$version"
check "uninstall entry icon" test "$(value DisplayIcon)" = "$windows_install_dir\\korvanta-tech-desktop.exe,0"
check "uninstall entry command" test "$(value UninstallString)" = "\"$windows_install_dir\\uninstall.exe\""

# The installed program: its resources, and its start up to the missing-engine dialog and exit 101.
check "installed program starts and reaches the missing-engine dialog" \
  env ORVIK_PROGRAM="$windows_install_dir\\korvanta-tech-desktop.exe" wine "$tree/bin/orvik_windows_program_tests.exe"
wineserver -w

wine "$install_dir/uninstall.exe" /S
# The uninstaller runs from a copy of itself in the temporary folder; wait for it.
wineserver -w
check "install folder removed" test ! -e "$install_dir"
check "shortcut removed" test ! -e "$shortcut"
check "uninstall entry removed" bash -c "! wine reg query '$key' >/dev/null 2>&1"
after="$(snapshot)"
check "no file left in the user's folders" test "$before" = "$after"
if [ "$before" != "$after" ]; then diff <(echo "$before") <(echo "$after") >&2 || true; fi
wineserver -k || true

if ((failures)); then
  echo "test-windows-installer: $failures check(s) failed" >&2
  exit 1
fi
echo "test-windows-installer: all checks passed"
