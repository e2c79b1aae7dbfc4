#!/bin/sh
# Installs the Debian packages Velmora needs that are not installed yet, and nothing else.
set -eu

PACKAGES="build-essential cmake pkg-config qt6-base-dev qt6-webengine-dev qt6-translations-l10n libqt6sql6-sqlite libgl-dev libqt6svg6 zlib1g-dev libsqlite3-dev sqlite3 libpq-dev libical-dev libxml2-dev libzip-dev pxlib-dev mdbtools-dev mdbtools fonts-liberation2 xdg-utils qpdf"
for option in "$@"; do
    case "$option" in
    --with-display) PACKAGES="$PACKAGES xvfb xauth" ;;
    # What the tests use besides the program: the desktop's validators, the PDF tools, and
    # the PostgreSQL server the server tests start for themselves (and openssl, which makes
    # the certificates of its TLS test), and the CalDAV server and the independent iCalendar
    # reader of the calendar tests; LibreOffice Writer makes the
    # documents' templates and PDFs, and python-docx and odfpy read the documents back.
    --for-tests) PACKAGES="$PACKAGES desktop-file-utils appstream poppler-utils postgresql-15 postgresql-client-15 openssl radicale python3-icalendar libreoffice-writer-nogui python3-docx python3-odf" ;;
    # clang's libFuzzer and sanitizer runtimes, for the fuzz targets of the file readers.
    --for-fuzzing) PACKAGES="$PACKAGES clang libclang-rt-14-dev" ;;
    # The Debian package's build (scripts/package.sh).
    --for-packaging) PACKAGES="$PACKAGES debhelper" ;;
    # The package's test (scripts/test-package.sh): its checker, a display, the
    # accessibility bus the test finds the controls through, and the pointer and keys.
    --for-package-test) PACKAGES="$PACKAGES lintian sqlite3 xvfb xauth dbus-daemon at-spi2-core python3-pyatspi xdotool" ;;
    *) echo "opção desconhecida: $option" >&2; exit 2 ;;
    esac
done

missing=""
for package in $PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
$SUDO apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
