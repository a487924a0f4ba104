#!/usr/bin/env bash
# The Debian package as a user meets it: unpacked (dpkg -x) into a temporary
# root and run by a user who cannot write its program folder, with a home of
# that user's. Run as root (CI), the programs run as "nobody"; run as anyone
# else, the unpacked tree is made read-only and the programs run as the caller.
#
# Checks: the package's dependencies and files (the links on PATH, the user's
# README, Debian's change log); the console, started from the home
# folder, lists the four services; a scripted report lands in the user's
# documents folder; the settings, the temporary folder and the demo database
# are the user's own; the program folder and the home folder the programs start
# from are left as they were (no send folder "Out" made there).
#
#   read_only_install.sh DEB_FOLDER SCRIPT
set -euo pipefail
DEB_FOLDER=$1
SCRIPT=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(ls -t "$DEB_FOLDER"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package in $DEB_FOLDER"
echo "package: $deb"

# What the package asks of the system.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libsqlite3 xdg-utils qt6-translations-l10n adwaita-icon-theme; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed"
done
grep -q libreoffice-calc <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks libreoffice-calc"

work=$(mktemp -d)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"
root=$work/root
dpkg -x "$deb" "$root"
program=$root/opt/qel-reports/bin
[ -x "$program/qel-console" ] || fail "no qel-console in $program"
for template in QEL_PosRep QEL_CardRep QEL_AmountRep QEL_OthersRep; do
  [ -s "$program/ReportTemplates/$template.xlsx" ] || fail "no template $template.xlsx"
done
[ -f "$program/qel-reports.installed" ] || fail "no installed marker beside the program"
[ -s "$root/usr/share/doc/qel-reports/README.md" ] || fail "no README"
[ -s "$root/usr/share/doc/qel-reports/copyright" ] || fail "no copyright file"
# The README is the user's: how to start the program and where its files are,
# not the developer's build notes.
readme=$root/usr/share/doc/qel-reports/README.md
grep -q '^## Starting it' "$readme" || fail "the README does not say how to start the program"
grep -q '^## Where the settings and the reports live' "$readme" || fail "the README does not say where the files are"
if grep -q '^## Layout' "$readme"; then fail "the developer's README is in the package"; fi
# Debian's change log, compressed, naming the package's version.
version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$root/usr/share/doc/qel-reports/changelog.Debian.gz" | head -n 1 | grep -q "^qel-reports ($version) " ||
  fail "no changelog.Debian.gz for version $version"
# The programs a user starts are on PATH.
for command in qel-console qel-server; do
  [ "$(readlink "$root/usr/bin/$command")" = "/opt/qel-reports/bin/$command" ] || fail "no link /usr/bin/$command"
done
# The menu entry and the icon lie where every desktop reads them; the entry
# starts the program and names the icon of the icon theme.
desktop=$root/usr/share/applications/qel-reports.desktop
grep -qx 'Exec="/opt/qel-reports/bin/qel-console"' "$desktop" || fail "the menu entry does not start the program"
grep -qx 'Icon=qel-reports' "$desktop" || fail "the menu entry does not name the theme icon qel-reports"
[ -s "$root/usr/share/icons/hicolor/scalable/apps/qel-reports.svg" ] || fail "no icon in the icon theme"
# Nothing is registered by a maintainer script (the one script, postrm, only
# gives back /opt where dpkg took it away with the package's folder), nothing
# else lies outside the program folder and those folders.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
if grep -Eq 'postinst|prerm|preinst|conffiles' <<<"$control"; then fail "maintainer scripts or configuration files in the package: $control"; fi
grep -q 'postrm' <<<"$control" || fail "no postrm to give back /opt"
postrm=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postrm)
if grep -Ev '^\s*(#|$)' <<<"$postrm" | grep -Eq 'update-|ldconfig|rm |xdg-'; then fail "postrm does more than give back /opt: $postrm"; fi
stray=$(cd "$root" && find . -type f -o -type l | grep -Ev '^\./opt/qel-reports/bin/|^\./usr/bin/qel-(console|server)$|^\./usr/share/(applications/qel-reports\.desktop|icons/hicolor/scalable/apps/qel-reports\.svg|doc/qel-reports/(copyright|changelog\.Debian\.gz|README\.md)|lintian/overrides/qel-reports)$' || true)
[ -z "$stray" ] || fail "files outside the program folder: $stray"
# The program folder holds the program only.
if grep -Eq '_tests$|_stub|NoSort|^bench_' <<<"$(ls "$program")"; then fail "a test file in the program folder"; fi
home=$work/home
mkdir "$home"
cp "$SCRIPT" "$home/report.qel"

if [ "$(id -u)" -eq 0 ]; then
  chown -R "$(id -u nobody):$(id -g nobody)" "$home"
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
else
  chmod -R a-w "$root"
  as_user=()
fi
before=$(cd "$root" && find . -printf '%p %s %m\n' | sort)

# The user's programs start from the home folder, with nothing but a plain
# environment: no QEL_HOST_DIR, no XDG variables.
run() {
  (cd "$home" && "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen QEL_LANG=ru "$@")
}

listing=$(run "$program/qel-console" --list) || fail "qel-console --list: $listing"
echo "$listing"
grep -q '^Сервисы (4):' <<<"$listing" || fail "the console does not list four services in Russian"
for deliverable in Qel_Pos Qel_Cards Qel_Amount QEL_ExportData; do
  grep -q "^  $deliverable  " <<<"$listing" || fail "$deliverable is not listed"
done
if grep -q '^not loaded' <<<"$listing"; then fail "a library failed to load"; fi
[ -s "$home/.local/share/qel-reports/demo/qel-demo.db" ] || fail "no demo database in the user's data folder"

run "$program/qel-console" --script report.qel || fail "the scripted report failed"
shopt -s nullglob
reports=("$home"/Documents/Reports/*.xls*)
[ "${#reports[@]}" -gt 0 ] || fail "no report in $home/Documents/Reports"
echo "saved: ${reports[*]#"$home"/}"
[ -d "$home/.cache/qel-reports/ReportTemp" ] || fail "no ReportTemp in the user's cache folder"
[ -d "$home/.config/qel-reports" ] || fail "no settings folder in the user's configuration folder"

[ ! -e "$home/Out" ] || fail "an Out folder was made in the folder the program started from"
after=$(cd "$root" && find . -printf '%p %s %m\n' | sort)
[ "$before" = "$after" ] || fail "the program folder changed: $(diff <(echo "$before") <(echo "$after") || true)"
echo "OK"
