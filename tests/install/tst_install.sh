#!/bin/sh
# Installs the build into a temporary prefix as an office would, then checks every file
# installed, the desktop entries with the desktop's own validators, the help document, the
# manual pages against the programs' options, the installer's two parts and that the
# launcher starts the program.
#   tst_install.sh BUILD_FOLDER
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefixo"
fail() { echo "FALHOU: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# Every installed file, and nothing else.
expected="bin/velmora
bin/velmora-install
libexec/velmora/velmora
libexec/velmora/velmora-install
libexec/velmora/velmora-mdb
share/applications/br.com.belvoran.Velmora.desktop
share/icons/hicolor/scalable/apps/br.com.belvoran.Velmora.svg
share/man/man1/velmora-install.1
share/man/man1/velmora.1
share/metainfo/br.com.belvoran.Velmora.metainfo.xml
share/velmora/ajuda.pdf"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "arquivos instalados:
$installed"
for program in bin/velmora libexec/velmora/velmora libexec/velmora/velmora-install libexec/velmora/velmora-mdb; do
    [ -x "$prefix/$program" ] || fail "$program não é executável"
done
[ "$(readlink "$prefix/bin/velmora-install")" = ../libexec/velmora/velmora-install ] ||
    fail "bin/velmora-install não leva ao instalador"

# Whatever the programs make for a user goes into the test's own folders.
export XDG_DATA_HOME="$work/usuario" XDG_RUNTIME_DIR="$work/execucao"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
settings="$XDG_DATA_HOME/Belvoran/velmora7"

# Each manual page names every option its program's --help prints, and no other; both
# programs answer --version without a display.
long_options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
for program in velmora velmora-install; do
    manual="$prefix/share/man/man1/$program.1"
    from_help=$(env -u DISPLAY "$prefix/bin/$program" --help | long_options)
    from_manual=$(grep -A1 '^\.TP' "$manual" | sed 's/\\-/-/g' | grep '^\.B' | long_options)
    [ "$from_help" = "$from_manual" ] || fail "$program.1 diz as opções
$from_manual
e --help
$from_help"
    [ "$(env -u DISPLAY "$prefix/bin/$program" --version)" = "$program $(sed -n 's/.*release version="\([0-9.]*\)".*/\1/p' \
        "$prefix/share/metainfo/br.com.belvoran.Velmora.metainfo.xml")" ] || fail "$program --version"
done

desktop-file-validate "$prefix/share/applications/br.com.belvoran.Velmora.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/br.com.belvoran.Velmora.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net "$prefix/share/metainfo/br.com.belvoran.Velmora.metainfo.xml"
grep -q 'release version="[0-9.]*"' "$prefix/share/metainfo/br.com.belvoran.Velmora.metainfo.xml" ||
    fail "metainfo sem a versão"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/br.com.belvoran.Velmora.svg" || fail "ícone"

# The help: an A4 PDF in Portuguese that covers the program, with its pictures.
help="$prefix/share/velmora/ajuda.pdf"
pages=$(pdfinfo "$help" | sed -n 's/^Pages: *//p')
[ "$pages" -ge 8 ] || fail "a ajuda tem $pages páginas"
pdfinfo "$help" | grep -q 'Page size: *59[45].* x 84[12].*(A4)' || fail "a ajuda não é A4"
text=$(pdftotext "$help" -)
for phrase in "Manual do usuário" "Incluir um registro" "Consulta por data" "Visualizar Formulário" \
              "Salvar Formulário" "Mudar títulos" "Preservar a numeração original" "Restaurar um backup" \
              "Localizar Base" "Onde ficam as configurações" "Audiência"; do
    printf '%s' "$text" | grep -q "$phrase" || fail "a ajuda não fala de \"$phrase\""
done
[ "$(pdfimages -list "$help" | tail -n +3 | wc -l)" -ge 10 ] || fail "a ajuda tem poucas imagens"

# The administrator's part: the base in the program folder's Dados.
"$prefix/libexec/velmora/velmora-install" --dados >/dev/null
base="$prefix/libexec/velmora/Dados/base.mdb"
[ "$(sqlite3 "$base" 'SELECT count(*) FROM clientes')" = 0 ] || fail "base não criada"

# The launcher completes the user's settings folder, help included, and starts the
# program, which is still running when stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 10 "$prefix/bin/velmora" >/dev/null 2>&1 || status=$?
[ "$status" = 124 ] || fail "o programa terminou ao iniciar (código $status)"
cmp -s "$help" "$settings/ajuda.pdf" || fail "a ajuda não foi posta na pasta de configurações"
[ "$(wc -l < "$settings/Dados/comarcas/estados.txt")" = 27 ] || fail "lista de estados"
[ -d "$settings/Modelos" ] || fail "a pasta dos modelos não foi criada"

# A newer help replaces the one in the settings folder; nothing else is touched.
printf 'antiga' > "$settings/ajuda.pdf"
printf 'SP\r\n' > "$settings/Dados/comarcas/estados.txt"
"$prefix/libexec/velmora/velmora-install" --usuario >/dev/null
cmp -s "$help" "$settings/ajuda.pdf" || fail "a ajuda antiga não foi trocada"
[ "$(cat "$settings/Dados/comarcas/estados.txt")" = "$(printf 'SP\r')" ] || fail "a lista de estados foi trocada"
echo "instalação conferida: $pages páginas de ajuda"
