# Sourced by the set-up scripts. instalar_pacotes P...: installs the Debian
# packages among P that are missing (as root); otherwise names them and fails.
instalar_pacotes() {
  local faltam=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
  done
  ((${#faltam[@]})) || return 0
  if [[ $(id -u) -eq 0 ]]; then
    echo "Instalando: ${faltam[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${faltam[@]}" >/dev/null
  else
    echo "Faltam pacotes. Instale-os com:" >&2
    echo "  sudo apt-get install ${faltam[*]}" >&2
    return 1
  fi
}
