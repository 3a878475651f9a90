#!/usr/bin/env bash
# Key to the speech service's acknowledged cancel (kind 5), on a private
# speech-dispatcher with the espeak-ng module and libao's null output, so no
# sound card and no user session are needed. Usage: bancada/servico_de_fala.sh [BUILD]
set -euo pipefail
build=${1:-build}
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
