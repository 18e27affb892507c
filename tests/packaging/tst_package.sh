#!/usr/bin/env bash
# The Debian packages: their files, their dependencies, their maintainer scripts, and the
# programs started from a scratch root the client package is unpacked into.
# Usage: tst_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }

if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
  echo "SKIP: dpkg-dev is not installed (scripts/setup installs it)"
  exit 77
fi

(cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
client=$(ls "$work"/out/jy-clgl_*.deb)
server=$(ls "$work"/out/jy-clgl-server_*.deb)

# --- files ---------------------------------------------------------------------------------
client_files=$(dpkg-deb -c "$client" | awk '{print $6}')
server_files=$(dpkg-deb -c "$server" | awk '{print $6}')
for f in ./usr/bin/jy_clgl ./usr/bin/Back ./usr/bin/jy_dbadmin \
         ./usr/share/applications/jy-clgl.desktop ./usr/share/applications/jy-back.desktop \
         ./usr/share/icons/hicolor/scalable/apps/jy-clgl.svg \
         ./usr/share/jy-clgl/Config.ini "./usr/share/jy-clgl/景辕车辆管理系统操作说明.html" \
         ./usr/share/jy-clgl/report/04029.rmf ./usr/share/doc/jy-clgl/install.md; do
  grep -qxF "$f" <<<"$client_files" && pass "client holds $f" || fail "client lacks $f"
done
grep -qxF ./usr/bin/dbhalt <<<"$server_files" && pass "server holds dbhalt" || fail "server lacks dbhalt"
grep -qxF ./usr/bin/dbhalt <<<"$client_files" && fail "dbhalt is in the client package" || pass "dbhalt only in the server package"
for dev in jy_tour bench_ tst_ jy_gen_pinyin; do
  grep -q "/$dev" <<<"$client_files$server_files" && fail "development program $dev packaged" || pass "no $dev"
done

# --- desktop entries -----------------------------------------------------------------------
dpkg -x "$client" "$work/root"
for entry in jy-clgl jy-back; do
  file="$work/root/usr/share/applications/$entry.desktop"
  exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$file")
  [ -x "$work/root/usr/bin/$exe" ] && pass "$entry starts a packaged program ($exe)" || fail "$entry: Exec=$exe is not packaged"
  grep -qx 'Icon=jy-clgl' "$file" && pass "$entry names the icon" || fail "$entry: no Icon=jy-clgl"
  grep -q '^Categories=.*;' "$file" && pass "$entry has categories" || fail "$entry: no categories"
  grep -q '^Name\[zh_CN\]=' "$file" && pass "$entry has a Chinese name" || fail "$entry: no Chinese name"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$file" && pass "$entry validates" || fail "$entry does not validate"
  fi
done

# --- dependencies --------------------------------------------------------------------------
depends=$(dpkg-deb -f "$client" Depends)
for pkg in firebird3.0-server-core libqt6svg6 qt6-qpa-plugins qt6-translations-l10n; do
  grep -qE "(^|, )$pkg( |,|$)" <<<"$depends" && pass "client depends on $pkg" || fail "client does not depend on $pkg"
done
# Every library the installed programs link directly is named by its Debian package.
for prog in jy_clgl jy_dbadmin Back; do
  needed=$(objdump -p "$work/root/usr/bin/$prog" | awk '/NEEDED/ {print $2}' | grep -E 'fbclient|freexl|xlsxwriter|sodium|minizip|Qt6(Core|Gui|Widgets|PrintSupport|WebEngine)' || true)
  for name in $needed; do
    lib=$(ldd "$work/root/usr/bin/$prog" | awk -v n="$name" '$1 == n {print $3}')
    real=$(readlink -f "$lib")
    owner=$(dpkg -S "$real" 2>/dev/null | head -1 | cut -d: -f1 || true)
    [ -z "$owner" ] && owner=$(dpkg -S "$lib" 2>/dev/null | head -1 | cut -d: -f1 || true)
    if [ -z "$owner" ]; then
      fail "$prog links $lib, which no Debian package holds"
    elif grep -qE "(^|, )$owner( |,|$)" <<<"$depends"; then
      pass "$prog: $(basename "$lib") from $owner is a dependency"
    else
      fail "$prog links $(basename "$lib") from $owner, not a dependency"
    fi
  done
done

# --- maintainer scripts --------------------------------------------------------------------
dpkg-deb -e "$client" "$work/control"
for s in postinst postrm; do
  [ -x "$work/control/$s" ] && sh -n "$work/control/$s" && pass "$s is a valid script" || fail "$s missing or invalid"
done

# --- the programs from the scratch root ----------------------------------------------------
tool="$work/root/usr/bin/jy_dbadmin"
letters=$("$tool" cipher encrypt 'Fleet-2026' 2>/dev/null || true)
[ -n "$letters" ] && [ "$("$tool" cipher decrypt "$letters" 2>/dev/null)" = "Fleet-2026" ] \
  && pass "jy_dbadmin from the scratch root enciphers and deciphers" || fail "jy_dbadmin cipher from the scratch root"
if "$tool" create "$work/fleet.fdb" >"$work/create.log" 2>&1 && [ -s "$work/fleet.fdb" ]; then
  pass "jy_dbadmin from the scratch root creates a database"
  "$tool" upgrade "$work/fleet.fdb" >"$work/upgrade.log" 2>&1 && grep -q "up to date" "$work/upgrade.log" \
    && pass "the new database is up to date" || { cat "$work/upgrade.log"; fail "upgrade of the new database"; }
else
  cat "$work/create.log"
  fail "jy_dbadmin create from the scratch root"
fi

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
