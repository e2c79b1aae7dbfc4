#!/bin/sh
# The Debian package as an office meets it, on this machine, as root (CI runs it on a clean
# machine). Builds the package from a copy of this checkout and checks it with lintian;
# installs it; a member of staff (a user the test makes and adds to the group velmora)
# starts the installed program under Xvfb, chooses a backup folder when asked, saves a record
# and quits with a backup; a newer build of the package (the same build, its version bumped)
# is installed over it, and the base, the backup and the user's settings must be unchanged
# byte for byte and the program must show the record; purge must leave the base and the
# backup. Then it removes everything it made. It refuses to run where Velmora is installed
# or was: an office's base is never touched.
set -eu
cd "$(dirname "$0")/.."
checkout=$(pwd)
user=velmorateste
name="Maria Pacote da Silva"
data=/var/lib/velmora/Dados
backups=/var/lib/velmora/Backup

fail() { echo "FALHOU: $*" >&2; exit 1; }
package_status() { dpkg-query -W -f='${db:Status-Status}' velmora 2>/dev/null || true; }
seconds_since() { echo $(($(date +%s) - $1)); }

[ "$(id -u)" -eq 0 ] || { echo "scripts/test-package.sh instala pacotes: execute-o como root" >&2; exit 2; }
status=$(package_status)
if { [ -n "$status" ] && [ "$status" != not-installed ]; } || getent group velmora >/dev/null ||
    [ -e /var/lib/velmora ] || id "$user" >/dev/null 2>&1; then
    echo "O Velmora está ou esteve instalado aqui (o pacote, o grupo velmora, /var/lib/velmora ou o" \
         "usuário $user existem): o teste não mexe na base de um escritório." >&2
    exit 2
fi
started=$(date +%s)
scripts/packages.sh --for-package-test

work=$(mktemp -d)
chmod 755 "$work" # the staff user reads the driver, and apt's own user the packages
cleanup() {
    status=$?
    trap - EXIT
    if [ "$(package_status)" != not-installed ] && [ -n "$(package_status)" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q velmora >/dev/null || true
    fi
    if id "$user" >/dev/null 2>&1; then deluser --quiet --remove-home "$user" >/dev/null 2>&1 || true; fi
    if getent group velmora >/dev/null; then delgroup --quiet velmora >/dev/null || true; fi
    rm -rf /var/lib/velmora "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The package, built from a copy of the checkout as scripts/package.sh builds it, and checked.
source="$work/velmora"
mkdir "$source"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$source"
building=$(date +%s)
"$source/scripts/package.sh"
build_seconds=$(seconds_since "$building")
version=$(cd "$source" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
first="$source/velmora_${version}_${arch}.deb"
[ -f "$first" ] || fail "scripts/package.sh não deixou $first"
lintian --fail-on error,warning "$first" || fail "lintian"

install_package() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$1" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; fail "apt-get install $1"; }
    [ "$(dpkg-query -W -f='${Version}' velmora)" = "$2" ] || fail "instalada a versão $(dpkg-query -W -f='${Version}' velmora)"
}
install_package "$first" "$version"

# What the package made: the group, its folder and the empty base, and the manual pages.
getent group velmora >/dev/null || fail "o grupo velmora não foi criado"
[ "$(stat -c '%U:%G %a' "$data")" = "root:velmora 2775" ] || fail "$data: $(stat -c '%U:%G %a' "$data")"
[ "$(stat -c '%U:%G %a' "$data/base.mdb")" = "root:velmora 664" ] || fail "base: $(stat -c '%U:%G %a' "$data/base.mdb")"
count() { sqlite3 "$1" "SELECT count(*) FROM clientes WHERE AGE_NOME = '$name'"; }
[ "$(sqlite3 "$data/base.mdb" 'SELECT count(*) FROM clientes')" = 0 ] || fail "a base nova não está vazia"
for page in velmora velmora-install; do
    [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "sem o manual $page(1)"
done
[ "$(velmora --version)" = "velmora ${version%-*}" ] || fail "velmora --version: $(velmora --version)"

# A member of staff, added as the README says, uses the installed program as anyone would.
adduser --quiet --disabled-password --gecos "" "$user"
adduser --quiet "$user" velmora
install -d -o root -g velmora -m 2775 "$backups"
cp "$checkout/tests/package/drive.py" "$work/drive.py"
as_staff() {
    runuser -u "$user" -- env -i HOME="/home/$user" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
        LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        dbus-run-session -- /usr/bin/python3 "$work/drive.py" "$@" >"$work/drive.log" 2>&1 ||
        { grep -v '^ *\*\|^$' "$work/drive.log" >&2; fail "o programa instalado: drive.py $*"; }
    grep '^  clica' "$work/drive.log" | tr -s ' ' | tr '\n' ';' && echo
}
as_staff primeiro-inicio "$backups" "$name"
[ "$(count "$data/base.mdb")" = 1 ] || fail "o registro não está na base"
backup=$(find "$backups" -name 'base*.mdb')
[ "$(echo "$backup" | wc -l)" = 1 ] && [ -f "$backup" ] || fail "backups: $backup"
[ "$(count "$backup")" = 1 ] || fail "o registro não está no backup"

# What must come through the upgrade byte for byte.
settings="/home/$user/.local/share/Belvoran/velmora7"
[ -f "$settings/backup.ini" ] || fail "a pasta de backup escolhida não foi gravada"
kept() { find "$data" "$backups" "$settings" -type f | sort | xargs sha256sum; }
kept >"$work/before"

# A newer build: the same build tree, packaged again under a bumped version, so that
# dpkg runs the maintainer scripts of an upgrade.
newer="${version}+teste1"
{ printf 'velmora (%s) unstable; urgency=medium\n\n  * Teste de atualização.\n\n' "$newer"
  printf ' -- %s  %s\n\n' "$(cd "$source" && dpkg-parsechangelog -S Maintainer)" "$(date -R)"
  cat "$source/debian/changelog"; } >"$work/changelog"
mv "$work/changelog" "$source/debian/changelog"
rebuilding=$(date +%s)
(cd "$source" && DEB_BUILD_OPTIONS="nocheck noautodbgsym" dpkg-buildpackage -us -uc -b -nc -Pnocheck >"$work/rebuild.log" 2>&1) ||
    { tail -n 40 "$work/rebuild.log" >&2; fail "a versão $newer"; }
rebuild_seconds=$(seconds_since "$rebuilding")
install_package "$work/velmora_${newer}_${arch}.deb" "$newer"
kept >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "a atualização mudou a base, o backup ou as configurações"
as_staff confere "$name"

# Removed for good: the base and the backup stay, and purge says where.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q velmora >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log" >&2; fail "apt-get purge"; }
[ "$(package_status)" = not-installed ] || [ -z "$(package_status)" ] || fail "o pacote ficou: $(package_status)"
grep -q "$data" "$work/purge.log" || fail "o purge não diz onde ficou a base"
[ "$(count "$data/base.mdb")" = 1 ] && [ "$(count "$backup")" = 1 ] || fail "o purge levou a base ou o backup"

echo "pacote conferido: $(basename "$first") e $newer; lintian limpo; construção ${build_seconds} s," \
     "reempacotamento ${rebuild_seconds} s, teste inteiro $(seconds_since "$started") s"
