#!/usr/bin/env bash
# The Debian package as an administrator meets it: installed with dpkg, run by
# root and by an ordinary user, removed again.
#
# Checks: after installing, the menu entry, the icon and the documents are
# where the desktops and Debian's tools read them; `qel-console --help` answers
# without a display, also by its bare name from PATH; the window without a
# display says so and ends with an error status; root and the user each list
# the four services in their language and save a scripted report into their
# own documents folder; neither writes into the program folder or the folder
# the program started from (no send folder "Out" there). After removing,
# nothing of the package is left outside the users' folders.
#
# It changes the machine's installed packages, so it runs only as root or with
# sudo that asks no password, and only where the package is not installed
# already; elsewhere it is skipped (exit code 77). Runs of it wait for one
# another.
#
#   install_remove.sh DEB_FOLDER SCRIPT
set -euo pipefail
DEB_FOLDER=$1
SCRIPT=$2
PACKAGE=qel-reports
PROGRAM=/opt/qel-reports/bin

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

command -v dpkg >/dev/null || skip "no dpkg"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  skip "installing a package needs root or sudo without a password"
fi

deb=$(ls -t "$DEB_FOLDER"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package in $DEB_FOLDER"
echo "package: $deb"

exec 9>"${TMPDIR:-/tmp}/qel-reports-package-test.lock"
flock -w 1800 9 || fail "another run of this test holds the lock"
package_status() { dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null || echo not-installed; }
if [ "$(package_status)" != not-installed ]; then
  skip "$PACKAGE is installed on this machine; the test leaves it alone"
fi

work=$(mktemp -d)
chmod 755 "$work"
user=""
cleanup() {
  [ "$(package_status)" = not-installed ] || "${as_root[@]}" dpkg --purge "$PACKAGE" >/dev/null 2>&1 || true
  [ -z "$user" ] || "${as_root[@]}" userdel "$user" >/dev/null 2>&1 || true
  "${as_root[@]}" rm -rf "$work"
}
trap cleanup EXIT

# What the package touches outside the users' folders, before and after.
system_state() {
  {
    for folder in /opt /usr/share/applications /usr/share/icons/hicolor /usr/share/doc /usr/share/lintian/overrides; do
      find "$folder" -path /usr/share/icons/hicolor/icon-theme.cache -prune -o -printf '%p %y %m\n' 2>/dev/null
    done
    find /usr/bin -maxdepth 1 -name 'qel-*' -printf '%p %y %m\n'
  } | sort
}
before=$(system_state)

"${as_root[@]}" dpkg --install "$deb" || fail "dpkg --install failed"

# Installed: the program and its marker below /opt, the menu entry, the icon
# and the documents below /usr/share.
[ -x "$PROGRAM/qel-console" ] || fail "no $PROGRAM/qel-console"
[ -f "$PROGRAM/qel-reports.installed" ] || fail "no installed marker beside the program"
desktop=/usr/share/applications/$PACKAGE.desktop
grep -qx "Exec=\"$PROGRAM/qel-console\"" "$desktop" || fail "the menu entry does not start the program"
grep -qx "Icon=$PACKAGE" "$desktop" || fail "the menu entry names no theme icon"
[ -s /usr/share/icons/hicolor/scalable/apps/$PACKAGE.svg ] || fail "no icon in the icon theme"
[ -s /usr/share/doc/$PACKAGE/copyright ] || fail "no copyright file"
[ -s /usr/share/doc/$PACKAGE/README.md ] || fail "no README"
installed=$(dpkg -L "$PACKAGE" | sort)
program_files() { (cd "$PROGRAM" && find . -printf '%p %s %m\n' | sort); }
program_before=$(program_files)

# The programs start from an empty folder of their own, with a plain
# environment: no display, no QEL_HOST_DIR, no XDG folders but a run-time
# folder (a desktop session has one).
start=$work/start
mkdir -m 777 "$start"
run_as() { # HOME LANGUAGE COMMAND...
  local home=$1 lang=$2
  shift 2
  (cd "$start" && "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="$home/run" QEL_LANG="$lang" "$@")
}

try_as() { # WHO HOME
  local who=$1 home=$2
  mkdir -p "$home"
  mkdir -m 700 "$home/run"
  cp "$SCRIPT" "$home/report.qel"
  [ "$who" = "$(id -un)" ] || "${as_root[@]}" chown -R "$who" "$home"
  echo "== as $who"

  local usage
  usage=$(run_as "$home" en "$PROGRAM/qel-console" --help) || fail "$who: qel-console --help without a display failed"
  grep -q '^usage: qel-console' <<<"$usage" || fail "$who: no usage: $usage"
  # The programs are on PATH, by their bare names.
  usage=$(run_as "$home" en qel-console --help) || fail "$who: qel-console --help from PATH failed"
  grep -q '^usage: qel-console' <<<"$usage" || fail "$who: no usage from PATH: $usage"
  usage=$(run_as "$home" en qel-server 2>&1 || true)
  grep -q '^usage:' <<<"$usage" || fail "$who: no qel-server on PATH: $usage"
  # The window, without a display, says so in the user's language and ends
  # with an error status instead of Qt's abort.
  local status=0 said
  said=$(run_as "$home" en qel-console 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "$who: qel-console without a display ended with status $status: $said"
  grep -q '^qel-console: no display found' <<<"$said" || fail "$who: qel-console without a display said: $said"

  local listing
  listing=$(run_as "$home" en "$PROGRAM/qel-console" --list) || fail "$who: qel-console --list: $listing"
  echo "$listing"
  grep -q '^Services (4):' <<<"$listing" || fail "$who: the console does not list four services in English"
  grep -q '  Card reports (Qel)$' <<<"$listing" || fail "$who: the services are not named in English"
  listing=$(run_as "$home" ru "$PROGRAM/qel-console" --list) || fail "$who: qel-console --list: $listing"
  grep -q '^Сервисы (4):' <<<"$listing" || fail "$who: the console does not list four services in Russian"
  grep -q '  Отчеты по картам (Qel)$' <<<"$listing" || fail "$who: the services are not named in Russian"

  run_as "$home" ru "$PROGRAM/qel-console" --script "$home/report.qel" || fail "$who: the scripted report failed"
  shopt -s nullglob
  local reports=("$home"/Documents/Reports/*.xls*)
  shopt -u nullglob
  [ "${#reports[@]}" -gt 0 ] || fail "$who: no report in $home/Documents/Reports"
  [ -s "$home/.local/share/qel-reports/demo/qel-demo.db" ] || fail "$who: no demo database in the user's data folder"
  [ -d "$home/.config/qel-reports" ] || fail "$who: no settings folder in the user's configuration folder"
  [ -d "$home/.cache/qel-reports/ReportTemp" ] || fail "$who: no ReportTemp in the user's cache folder"
  [ "$(program_files)" = "$program_before" ] || fail "$who: the program folder changed: $(diff <(echo "$program_before") <(program_files) || true)"
  [ -z "$(ls -A "$start")" ] || fail "$who: files in the folder the program started from: $(ls -A "$start")"
}

# Root, who may write into the program folder.
as_user=("${as_root[@]}")
try_as root "$work/root-home"

# An ordinary user: a test account made for the run, or the caller itself.
if [ "$(id -u)" -eq 0 ]; then
  user=qel-pkgtest-$$
  useradd --no-create-home --home-dir "$work/user-home" --shell /usr/sbin/nologin "$user" || fail "useradd $user failed"
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups --)
  try_as "$user" "$work/user-home"
else
  as_user=()
  try_as "$(id -un)" "$work/user-home"
fi

# The package's files are those it lists; removing it takes them all.
[ "$(dpkg -L "$PACKAGE" | sort)" = "$installed" ] || fail "the package's file list changed while it ran"
"${as_root[@]}" dpkg --remove "$PACKAGE" || fail "dpkg --remove failed"
after=$(system_state)
[ "$before" = "$after" ] || fail "left behind: $(diff <(echo "$before") <(echo "$after") || true)"
echo "OK"
