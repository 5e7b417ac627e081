#!/usr/bin/env bash
# Checks the Debian package of a build the way a person meets it: installed with apt, the
# desktop told about it, the installed programs run, then removed without a trace.
#   packaging/check-package.sh BUILD_DIR
# Needs root (or sudo); installs and removes the package `quelmar` on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: packaging/check-package.sh BUILD_DIR}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@" >/dev/null; }
fail() {
  echo "package check: $*" >&2
  exit 1
}

rm -f "$build"/quelmar_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack could not build the package"
deb=$(cd "$build" && ls "$PWD"/quelmar_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Depends | grep -q libqt6gui6 || fail "no library dependencies from shlibdeps"

apt_get install --no-install-recommends "$deb"
trap 'apt_get purge quelmar || true' EXIT
files=$(dpkg-query -L quelmar)
id=org.example.quelmar

/usr/bin/quelmar --version | grep -q '^quelmar [0-9]' || fail "installed quelmar --version"
# The player keeps running until it is closed; still running after a few seconds is a start.
status=0
QT_QPA_PLATFORM=offscreen timeout 4 /usr/bin/quelmar examples/intro.swf 2>/dev/null || status=$?
[ "$status" -eq 124 ] || fail "the installed player ended with status $status instead of running"
thumb=$(mktemp --suffix=.png)
/usr/bin/quelmar-render --thumbnail 128 examples/intro.swf "$thumb"
[ "$(head -c 4 "$thumb" | tail -c 3)" = PNG ] || fail "the installed thumbnailer wrote no PNG"
rm -f "$thumb"
grep -q "^application/x-shockwave-flash=.*$id.desktop" /usr/share/applications/mimeinfo.cache ||
  fail "the desktop entry is not registered for the movie type"
grep -q "^application/vnd.adobe.flash.movie=.*$id.desktop" /usr/share/applications/mimeinfo.cache ||
  fail "the desktop entry is not registered for the movie type's new name"
grep -aq ZWS /usr/share/mime/magic || fail "the MIME database lacks the movie type's signatures"
[ -f /usr/share/thumbnailers/quelmar.thumbnailer ] || fail "no thumbnailer entry"
[ -f /usr/share/icons/hicolor/scalable/apps/quelmar.svg ] || fail "no scalable icon"
man -w quelmar-render >/dev/null || fail "man cannot find quelmar-render(1)"

apt_get purge quelmar
trap - EXIT
! dpkg-query -W -f='${Status}' quelmar 2>/dev/null | grep -q "ok installed" || fail "still installed"
for f in $files; do
  [ -d "$f" ] || [ ! -e "$f" ] || fail "$f is left after removal"
done
! grep -q "$id.desktop" /usr/share/applications/mimeinfo.cache || fail "the desktop entry is still registered"
! grep -aq ZWS /usr/share/mime/magic || fail "the MIME database still holds the package's signatures"
echo "Package installed, ran and removed cleanly"
