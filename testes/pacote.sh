#!/usr/bin/env bash
# The Debian package as a player gets it: made by cpack from the build tree,
# unpacked with dpkg-deb -x into a temporary root, and the installed game and
# fala run from there with no configuration of the player's, so that they
# fall back on the installed TALVEN.INI, and then on a teacher's copy of it.
# The installed programs find their data and their library from their own
# place, so the root needs no chroot. Then: nothing was written under the
# root, and lintian reports no error.
#
# pacote.sh BUILD_DIR VERSION
set -uo pipefail
construcao=$1
versao=$2

for programa in cpack dpkg-deb lintian readelf; do
  if ! command -v "$programa" >/dev/null; then
    echo "$programa não está instalado: apt-get install dpkg-dev lintian binutils" >&2
    exit 77
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0
falha() {
  echo "FALHA: $*" >&2
  falhas=$((falhas + 1))
}
# confere DESCRIÇÃO ESPERADO OBTIDO
confere() {
  [[ $2 == "$3" ]] || falha "$1: esperado «$2», veio «$3»"
}

# ---- The package ----
arquitetura=$(dpkg --print-architecture)
if ! cpack --config "$construcao/CPackConfig.cmake" -G DEB -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  falha "cpack falhou"
  exit 1
fi
deb=$tmp/cpack/mirtalan_${versao}_${arquitetura}.deb
if [[ ! -f $deb ]]; then
  ls "$tmp/cpack" >&2
  falha "o pacote não se chama $(basename "$deb")"
  exit 1
fi

confere "Section" games "$(dpkg-deb -f "$deb" Section)"
confere "Recommends" "espeak-ng-data, speech-dispatcher" "$(dpkg-deb -f "$deb" Recommends)"
# The libraries the programs link, as dpkg-shlibdeps names their packages.
depende=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g')
for pacote in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libx11-6 libfontconfig1 libsoxr0 libespeak-ng1 libspeechd2; do
  grep -qx "$pacote" <<<"$depende" || falha "Depends sem $pacote: $(dpkg-deb -f "$deb" Depends)"
done

raiz=$tmp/raiz
dpkg-deb -x "$deb" "$raiz" || { falha "dpkg-deb -x falhou"; exit 1; }
dados=$raiz/usr/share/mirtalan
biblioteca=usr/lib/$(gcc -print-multiarch)/mirtalan
for arquivo in usr/games/mirtalan usr/bin/fala "$biblioteca/libmbrola.so" \
               usr/share/mirtalan/TALVEN.INI usr/share/mirtalan/TALVEN.REG usr/share/mirtalan/mirtalan.pal \
               usr/share/mirtalan/jogo/JGINIC.wav usr/share/mirtalan/letras/_65.wav \
               usr/share/mirtalan/difones/DIFBR.IND usr/share/mirtalan/difones/DIFBR.DIF \
               usr/share/mirtalan/difones/regras.rgr usr/share/mirtalan/motor/portug.nrl \
               usr/share/mirtalan/motor/portug.dfn usr/share/mirtalan/motor/mirvoz \
               usr/share/applications/mirtalan.desktop usr/share/icons/hicolor/scalable/apps/mirtalan.svg \
               usr/share/man/man6/mirtalan.6.gz usr/share/man/man1/fala.1.gz \
               usr/share/doc/mirtalan/copyright usr/share/doc/mirtalan/changelog.gz; do
  [[ -f $raiz/$arquivo ]] || falha "falta /$arquivo no pacote"
done
entrada=$raiz/usr/share/applications/mirtalan.desktop
grep -q '^Categories=Game;LogicGame;$' "$entrada" || falha "a entrada do menu não está em Game;LogicGame;"
grep -q '^Keywords=.*accessibility;' "$entrada" || falha "a entrada do menu não tem a palavra accessibility"
comando=$(sed -n 's/^Exec=//p' "$entrada")
[[ -x $raiz$comando ]] || falha "a entrada do menu chama $comando, que não está no pacote"
icone=$(sed -n 's/^Icon=//p' "$entrada")
[[ -f $raiz/usr/share/icons/hicolor/scalable/apps/$icone.svg ]] || falha "o ícone $icone não está no pacote"
# The version is the project's everywhere.
confere "changelog" "mirtalan ($versao) unstable; urgency=medium" \
  "$(zcat "$raiz/usr/share/doc/mirtalan/changelog.gz" | head -n1)"
confere "manual" "mirtalan $versao" "$(zcat "$raiz/usr/share/man/man6/mirtalan.6.gz" | sed -n '1s/.*"\(mirtalan [^"]*\)".*/\1/p')"
# The manual pages tell of the terminal screen, the configuration directory
# and both speeds.
manual=$(zcat "$raiz/usr/share/man/man6/mirtalan.6.gz")
for termo in 'TALVEN_TELA=terminal' '^\.B TALVEN_DIR' '^\.B \[TRADUTOR\] VELOCIDADE' '^\.B \[SERVFALA\] VELOCIDADE'; do
  grep -q "$termo" <<<"$manual" || falha "mirtalan(6) não fala de $termo"
done
for termo in '^\.B TALVEN_DIR' '^\.B \[TRADUTOR\] VELOCIDADE' '^\.B \[SERVFALA\] VELOCIDADE'; do
  zcat "$raiz/usr/share/man/man1/fala.1.gz" | grep -q "$termo" || falha "fala(1) não fala de $termo"
done
# The build's own paths must not leak into what is installed.
if grep -rlF "$construcao" "$raiz/usr/share" >&2; then falha "dados apontam para $construcao"; fi
# Both programs find the private library directory through RUNPATH.
for programa in usr/games/mirtalan usr/bin/fala; do
  confere "RUNPATH de /$programa" "[\$ORIGIN/../${biblioteca#usr/}]" \
    "$(readelf -d "$raiz/$programa" | sed -n 's/.*(RUNPATH).*Library runpath: //p')"
done
# The installed configuration names its data relatively to its own folder,
# so that it holds wherever the package was unpacked.
confere "voz registrada" '@="motor/mirvoz"' "$(grep '^@=' "$dados/TALVEN.REG")"
if grep -nE '="?/' "$dados/TALVEN.INI" "$dados/TALVEN.REG" >&2; then falha "caminhos absolutos na configuração"; fi

find "$raiz" -printf '%p %s %T@ %m\n' | sort >"$tmp/antes"

# ---- The installed game, on the installed TALVEN.INI ----
# An empty home and start-up directory: no configuration but the installed one.
mkdir -p "$tmp/casa" "$tmp/inicio"
roda() {
  (cd "$tmp/inicio" && env -u TALVEN_DIR -u LD_LIBRARY_PATH HOME="$tmp/casa" TALVEN_TELA=nenhuma "$@")
}
# A miss, then giving up; the window closes at the next question.
printf 'e<Esc>' >"$tmp/teclas"
roda TALVEN_TECLAS="$tmp/teclas" TALVEN_DIARIO="$tmp/diario" TALVEN_TELA_FINAL="$tmp/tela" \
  "$raiz/usr/games/mirtalan" >"$tmp/saida" 2>&1
confere "saída do jogo" 0 "$?"
eventos=$(cut -d' ' -f2- "$tmp/diario")
palavras=$(grep -c . "$dados/mirtalan.pal")
palavra=$(sed -n 's/^palavra [0-9]* //p' <<<"$eventos")
confere "recados" "SpeechStart 0 $dados/jogo/" "$(grep '^SpeechStart ' <<<"$eventos")"
confere "palavras" "palavras $palavras" "$(grep '^palavras ' <<<"$eventos")"
grep -qx "$palavra" "$dados/mirtalan.pal" || falha "a palavra «$palavra» não é da lista"
confere "fim" "saida 0" "$(tail -n1 <<<"$eventos")"
# The Esc key has no recording of its own.
if grep '^som-falta' <<<"$eventos" | grep -vx 'som-falta _27.wav' >&2; then falha "gravações faltando"; fi
grep -q '^som arquivo JGQUELET.wav$' <<<"$eventos" || falha "não tocou a pergunta"
grep -q '^som arquivo JGDESIS.wav$' <<<"$eventos" || falha "não tocou a desistência"
grep -q "^SpeakText $palavra$" <<<"$eventos" || falha "não disse a palavra"
grep -q '^som imagem ' <<<"$eventos" || falha "a voz de difones não falou"
confere "título" "JOGO DA MIRTALAN" "$(head -n1 "$tmp/tela" | cut -c1-49 | sed "s/ *$//")"
grep -q "A palavra era: $palavra " "$tmp/tela" || falha "a tela final não mostra a palavra"

# ---- fala, on the same configuration ----
# The installed fala says what the build's says on the build's data.
roda "$raiz/usr/bin/fala" --sons "Bom dia" >"$tmp/fala" 2>&1
confere "saída do fala" 0 "$?"
TALVEN_DIR=$construcao/dados "$construcao/fala" --sons "Bom dia" >"$tmp/fala.construcao" 2>&1
confere "fala --sons" "$(cat "$tmp/fala.construcao")" "$(cat "$tmp/fala")"
grep -q '^imagem [1-9]' "$tmp/fala" || falha "fala --sons não tocou a voz de difones"
# The phonetic engine loads the installed library from the private
# directory and speaks with the installed voice, named by its path here.
mkdir -p "$tmp/motor"
printf '[KORUMTTS]\nMBROLA_DB=%s\nDIR=%s\n' "$dados/motor/mirvoz" "$dados/motor" >"$tmp/motor/TALVEN.INI"
roda TALVEN_DIR="$tmp/motor" "$raiz/usr/bin/fala" --motor-sons "Bom dia" >"$tmp/motor.saida" 2>&1
confere "saída do motor" 0 "$?"
grep -q '^imagem [1-9]' "$tmp/motor.saida" || { cat "$tmp/motor.saida" >&2; falha "o motor não falou"; }

# ---- A teacher's copy of the installed TALVEN.INI ----
# Its own word list named relatively, the rest as installed: "@" reaches the
# unpacked data for what the copy's folder lacks, and the registered voice
# lies beside the installed TALVEN.REG. The game starts elsewhere, as from
# the menu.
professor=$tmp/professor
mkdir -p "$professor"
sed 's/^ARQPALAVRAS=.*/ARQPALAVRAS=minhas.pal/' "$dados/TALVEN.INI" >"$professor/TALVEN.INI"
echo PIPA >"$professor/minhas.pal"
# What the runs write goes beside the copy's folder, which holds only the copy.
roda TALVEN_DIR="$professor" TALVEN_TECLAS="$tmp/teclas" TALVEN_DIARIO="$tmp/professor.diario" \
  "$raiz/usr/games/mirtalan" >"$tmp/professor.saida" 2>&1
confere "saída do jogo na cópia" 0 "$?"
eventos=$(cut -d' ' -f2- "$tmp/professor.diario")
confere "palavra da cópia" "palavra 0 PIPA" "$(grep '^palavra ' <<<"$eventos")"
confere "recados da cópia" "SpeechStart 0 $dados/jogo/" "$(grep '^SpeechStart ' <<<"$eventos")"
grep -q '^som imagem ' <<<"$eventos" || falha "a voz de difones não falou na cópia"
roda TALVEN_DIR="$professor" "$raiz/usr/bin/fala" --motor-sons "Bom dia" >"$tmp/professor.motor" 2>&1
confere "saída do motor na cópia" 0 "$?"
grep -q '^imagem [1-9]' "$tmp/professor.motor" || { cat "$tmp/professor.motor" >&2; falha "o motor não falou na cópia"; }

# ---- Nothing written ----
find "$raiz" -printf '%p %s %T@ %m\n' | sort >"$tmp/depois"
if ! diff "$tmp/antes" "$tmp/depois" >&2; then falha "algo mudou sob a raiz"; fi
confere "arquivos na casa e no início" "" "$(find "$tmp/casa" "$tmp/inicio" -mindepth 1)"

# ---- lintian ----
lintian --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1
cat "$tmp/lintian"
if grep '^E:' "$tmp/lintian" >/dev/null; then falha "lintian achou erros"; fi

((falhas == 0))
