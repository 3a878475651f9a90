#!/usr/bin/env bash
# Key to the speech service's acknowledged cancel (kind 5), then what kind 5
# adds to the game's start: the median wall time of headless games that quit
# at once, with no voice and with kind 5, 0.5 s apart (the service answers a
# game that quits while it still sends the voice list late). On a private
# speech-dispatcher with the espeak-ng module and libao's null output, so no
# sound card and no user session are needed.
# Usage: bancada/servico_de_fala.sh [BUILD] [GAMES]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
partidas=${2:-15}
dir=$(mktemp -d /tmp/servico.XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
mkdir -p "$dir/conf/modules" "$dir/casa"
printf 'AudioOutputMethod "libao"\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n' >"$dir/conf/speechd.conf"
: >"$dir/conf/modules/espeak-ng.conf"
echo default_driver=null >"$dir/casa/.libao"
HOME="$dir/casa" XDG_RUNTIME_DIR="$dir" speech-dispatcher -s -c unix_socket -S "$dir/fala.sock" -C "$dir/conf" -L "$dir" -t 0 -l 1 &
pid=$!
for _ in $(seq 50); do [ -S "$dir/fala.sock" ] && break; sleep 0.1; done
SPEECHD_ADDRESS="unix_socket:$dir/fala.sock" env -u DISPLAY "$build/bancada/bancada_latencia" --benchmark_filter='CortarVoz/5/'

# The build's configuration, after a section of ours that comes first and so wins.
for voz in sem k5; do
  mkdir -p "$dir/$voz"
  { [[ $voz == k5 ]] && printf '[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\n'
    cat "$build/dados/TALVEN.INI"; } >"$dir/$voz/TALVEN.INI"
  printf '<Ctrl+Break>' >"$dir/$voz/teclas"
done
for _ in $(seq "$partidas"); do
  for voz in sem k5; do
    sleep 0.5
    inicio=$(date +%s%N)
    SPEECHD_ADDRESS="unix_socket:$dir/fala.sock" TALVEN_DIR="$dir/$voz" TALVEN_TELA=nenhuma \
      TALVEN_TECLAS="$dir/$voz/teclas" "$build/mirtalan" >/dev/null 2>&1 || true
    echo "$voz $((($(date +%s%N) - inicio) / 1000000))"
  done
done | sort -k1,1 -k2n | awk '{ v[$1] = v[$1] " " $2; n[$1]++ }
  END { for (k in v) { split(substr(v[k], 2), a, " ");
        printf "partida %s: mediana %d ms (%s ms)\n", k == "sem" ? "sem voz" : "com TIPOSAPI=5", a[int((n[k] + 1) / 2)], substr(v[k], 2) } }'
