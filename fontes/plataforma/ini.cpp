// INI reading with private-profile semantics.
#include "plataforma/ini.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "plataforma/arquivos.h"

namespace plataforma {
namespace {

// Trims blanks and tabs at both ends, and a trailing '\r' as well, so a file saved with CRLF line
// ends reads the same as one with LF.
std::string_view Aparar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Compares without regard to case. The size check comes first, so strncasecmp never reads past the
// shorter view, and views that are not NUL-terminated still compare correctly.
bool Iguais(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Reads one line of any length; keeps at most `limite` bytes of it.
bool LerLinha(std::FILE* f, std::string& linha, size_t limite) {
  linha.clear();
  int c;
  bool leu = false;
  // A line is still read to its '\n' after `limite` is reached, so the next call starts on the
  // next line. The result is true whenever any byte was read, so an empty line does not stop the
  // caller's loop; only end of file does.
  while ((c = std::fgetc(f)) != EOF) {
    leu = true;
    if (c == '\n') break;
    if (linha.size() < limite) linha += static_cast<char>(c);
  }
  return leu;
}

// A line feed cannot be part of a value, so it marks a missing key.
constexpr std::string_view kFalta = "\n";

std::string CaminhoDoPerfil(std::string_view arquivo) {
  std::string caminho = CaminhoLocal(arquivo);
  // A bare name such as "TALVEN.INI" goes under DiretorioSistema(), for example
  // "$HOME/.config/talven/TALVEN.INI".
  if (caminho.find('/') == std::string::npos) caminho = DiretorioSistema() + caminho;
  return caminho;
}

// Every marker of the value as read in place, `pasta` for each.
std::string TrocarArrobas(std::string_view lido, std::string_view pasta) {
  std::string valor;
  for (size_t i = 0; i < lido.size(); ++i) {
    // An '@' is a marker only at index 0 or just before '/' or '\'. With pasta "/p", "@\SONS"
    // becomes "/p\SONS", while "a@b" is copied unchanged.
    const bool marcador = lido[i] == '@' &&
                          (i == 0 || (i + 1 < lido.size() && (lido[i + 1] == '\\' || lido[i + 1] == '/')));
    if (marcador) valor += pasta;
    else valor += lido[i];
  }
  return valor;
}

// PGMTALVEN when the file names one; else the file's folder, or the
// program's data for what that folder lacks.
std::string Expandir(std::string_view arquivo, std::string lido, const std::string& dados) {
  // A value without '@' is returned before PGMTALVEN is read at all.
  if (lido.find('@') == std::string::npos) return lido;
  const std::string pgm = LerPerfil(arquivo, "TALVEN", "PGMTALVEN", "", 255);
  // A PGMTALVEN that itself starts with '@' is ignored, so the folder is never expanded into
  // itself.
  if (!pgm.empty() && pgm[0] != '@') return TrocarArrobas(lido, pgm);
  return NaPastaOuNosDados(PastaDoPerfil(arquivo), dados,
                           [&lido](const std::string& pasta) { return TrocarArrobas(lido, pasta); });
}

}  // namespace

std::string DiretorioSistema() {
  std::string dir;
  if (const char* talven = std::getenv("TALVEN_DIR"); talven && *talven) {
    dir = talven;
  } else {
    const char* home = std::getenv("HOME");
    // When HOME is unset the result is "/.config/talven".
    dir = std::string(home ? home : "") + "/.config/talven";
  }
  // dir is never empty here: TALVEN_DIR is taken only when non-empty, and the other branch always
  // adds a suffix.
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string LerPerfil(std::string_view arquivo, std::string_view secao, std::string_view chave,
                      std::string_view padrao, size_t tamanho) {
  const std::string caminho = CaminhoDoPerfil(arquivo);
  std::string valor(padrao);
  if (std::FILE* f = AbrirArquivo(caminho, "rb")) {
    std::string linha;
    bool naSecao = false, secaoVista = false;
    // Lines longer than this cannot hold anything a caller can receive.
    const size_t limite = 4096 + tamanho;
    while (LerLinha(f, linha, limite)) {
      std::string_view l = Aparar(linha);
      if (l.empty() || l.front() == ';') continue;
      if (l.front() == '[') {
        // secaoVista is set only by a matching header, so any header after the matching section
        // ends the search. Keys in a later section with the same name are never read.
        if (secaoVista) break;  // only the first section of that name counts
        size_t fecha = l.find(']');
        // A header with no ']' leaves naSecao false, so the keys under it are skipped.
        naSecao = fecha != std::string_view::npos && Iguais(Aparar(l.substr(1, fecha - 1)), secao);
        secaoVista = naSecao;
        continue;
      }
      if (!naSecao) continue;
      size_t igual = l.find('=');
      if (igual == std::string_view::npos || !Iguais(Aparar(l.substr(0, igual)), chave)) continue;
      std::string_view v = Aparar(l.substr(igual + 1));
      // Quotes are stripped only when both ends hold the same quote character: 'a' gives a, but
      // "a' is kept as it is.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      valor = v;
      break;
    }
    std::fclose(f);
  }
  if (tamanho == 0) return {};
  // The value is cut as a Windows buffer with its terminator would cut it: tamanho 4 turns
  // "abcdef" into "abc".
  if (valor.size() > tamanho - 1) valor.resize(tamanho - 1);
  return valor;
}

std::string LerIniDoSistema(std::string_view secao, std::string_view chave, std::string_view padrao,
                            size_t tamanho) {
  return LerPerfil(kIniDoSistema, secao, chave, padrao, tamanho);
}

std::string CaminhoDoIniDoSistema(std::string_view secao, std::string_view chave, std::string_view padrao,
                                  size_t tamanho, const std::string& dados) {
  return LerCaminhoDoPerfil(kIniDoSistema, secao, chave, padrao, tamanho, dados);
}

long NumeroInicial(std::string_view v, bool* completo, Numeral forma) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negativo = false;
  int base = 10;
  if (forma == Numeral::ComSinalOuHexadecimal) {
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negativo = v[i++] == '-';
    if (i < v.size() && v[i] == '$') {
      base = 16;
      ++i;
    } else if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
  }
  long n = 0;
  size_t inicio = i;
  for (; i < v.size(); ++i) {
    int d = std::isdigit(static_cast<unsigned char>(v[i])) ? v[i] - '0'
            : base == 16 && std::isxdigit(static_cast<unsigned char>(v[i]))
                ? std::tolower(static_cast<unsigned char>(v[i])) - 'a' + 10
                : -1;
    if (d < 0) break;
    // A digit is added only while n * base + d stays below LONG_MAX. Otherwise n is kept and
    // scanning goes on, so those digits still count toward `completo`.
    if (n < (LONG_MAX - d) / base) n = n * base + d;
  }
  // At least one digit is needed, and nothing may follow: "12 " and "0x" are both incomplete, and
  // "0x" returns 0.
  if (completo) *completo = i > inicio && i == v.size();
  return negativo ? -n : n;
}

bool FlagLigada(std::string_view valor) {
  // Only a leading 'N' or 'n' turns the flag off; "0" and "false" count as on.
  return !valor.empty() && std::toupper(static_cast<unsigned char>(valor[0])) != 'N';
}

bool FlagSim(std::string_view valor) { return !valor.empty() && (valor[0] == 'S' || valor[0] == 's'); }

std::string PastaDoPerfil(std::string_view arquivo) {
  std::error_code erro;
  std::filesystem::path caminho = std::filesystem::absolute(CaminhoDoPerfil(arquivo), erro);
  // lexically_normal drops "." and ".." before the folder is taken.
  return caminho.lexically_normal().parent_path().string();
}

std::string LerPerfilExpandido(std::string_view arquivo, std::string_view secao, std::string_view chave,
                               size_t tamanho, const std::string& dados) {
  return Expandir(arquivo, LerPerfil(arquivo, secao, chave, "", tamanho), dados);
}

std::string LerCaminhoDoPerfil(std::string_view arquivo, std::string_view secao, std::string_view chave,
                               std::string_view padrao, size_t tamanho, const std::string& dados) {
  // A line feed cannot be read as a value, so a default of kFalta tells a missing key apart from a
  // key with an empty value.
  std::string lido = LerPerfil(arquivo, secao, chave, kFalta, tamanho);
  if (lido == kFalta) return std::string(padrao);
  std::string valor = Expandir(arquivo, std::move(lido), dados);
  // An empty value and an absolute path are returned as they are. Only relative paths are joined
  // to a folder.
  if (valor.empty() || CaminhoAbsoluto(valor)) return valor;
  return NaPastaOuNosDados(PastaDoPerfil(arquivo), dados,
                           [&valor](const std::string& pasta) { return pasta + "/" + CaminhoLocal(valor); });
}

}  // namespace plataforma
