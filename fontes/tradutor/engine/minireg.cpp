// The registry read from the text export TALVEN.REG.
#include "tradutor/engine/minireg.h"

#include <strings.h>

#include <filesystem>
#include <ios>
#include <system_error>
#include <optional>

#include "plataforma/arquivos.h"
#include "tradutor/engine/arquivo.h"

namespace engine {
namespace {

// Procurar indexes this list by the ChaveRaiz value cast to int, so its order must follow that
// enumeration.
constexpr std::string_view kNomesRaiz[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                           "HKEY_USERS"};

// The sizes are compared first, so strncasecmp only ever compares texts of the same length.
bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One value read from the export: `tipo` is REG_SZ or REG_DWORD, and `dados` holds its bytes as
// the registry would store them.
struct Valor {
  uint32_t tipo = 0;
  std::vector<uint8_t> dados;
};

// A quoted text at the start of `s`, with \\ and \" unescaped; `s` moves
// past the closing quote. Nothing when the quote is not closed.
std::optional<std::string> LerAspas(std::string_view& s) {
  if (s.empty() || s[0] != '"') return std::nullopt;
  std::string r;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      r += s[++i];
    } else if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return r;
    } else {
      r += s[i];
    }
  }
  // When the text is unclosed, `s` is left unmoved.
  return std::nullopt;
}

std::optional<Valor> LerDado(std::string_view s) {
  s = Aparar(s);
  Valor v;
  if (auto texto = LerAspas(s)) {
    // Anything after the closing quote rejects the value. Text data gets a trailing 0, the way
    // registry strings are stored.
    if (!Aparar(s).empty()) return std::nullopt;
    v.tipo = REG_SZ;
    v.dados.assign(texto->begin(), texto->end());
    v.dados.push_back(0);
    return v;
  }
  constexpr std::string_view kDword = "dword:";
  // Exactly eight hex digits are needed, in either case. For example, "dword:0000012C" gives 300,
  // stored as the little-endian bytes 2C 01 00 00.
  if (s.size() == kDword.size() + 8 && IguaisSemCaixa(s.substr(0, kDword.size()), kDword)) {
    uint32_t n = 0;
    for (char c : s.substr(kDword.size())) {
      const int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
      if (d < 0) return std::nullopt;
      n = n << 4 | static_cast<uint32_t>(d);
    }
    v.tipo = REG_DWORD;
    for (int i = 0; i < 4; ++i) v.dados.push_back(static_cast<uint8_t>(n >> (8 * i)));
    return v;
  }
  return std::nullopt;  // a kind of value we do not read
}

// The value `nome` ("" for the default) of the key `chave` under `raiz`.
std::optional<Valor> Procurar(ChaveRaiz raiz, std::string_view chave, std::string_view nome, bool& chaveExiste) {
  const std::string completa = std::string(kNomesRaiz[static_cast<int>(raiz)]) + "\\" + std::string(chave);
  std::optional<Valor> achado;
  bool dentro = false;
  chaveExiste = false;
  const auto linha = [&](std::string_view linha) {
    std::string_view l = Aparar(linha);
    if (!l.empty() && l[0] == '[') {
      // Each header ends the previous section. The key may appear in several sections, and all of
      // them are searched; a header without its closing ']' is never a match.
      dentro = l.back() == ']' && IguaisSemCaixa(Aparar(l.substr(1, l.size() - 2)), completa);
      chaveExiste = chaveExiste || dentro;
      return true;
    }
    if (!dentro || l.empty()) return true;
    std::string nomeLido;
    // "@" stands for the default value, whose name is "".
    if (l[0] == '@') {
      l.remove_prefix(1);
    } else if (auto n = LerAspas(l)) {
      nomeLido = *n;
    } else {
      return true;
    }
    l = Aparar(l);
    if (l.empty() || l[0] != '=' || !IguaisSemCaixa(nomeLido, nome)) return true;
    // A later matching line replaces an earlier one, so the last readable value wins. A line whose
    // data cannot be read keeps what was already found.
    if (auto v = LerDado(l.substr(1))) achado = std::move(v);
    return true;
  };
  try {
    LerLinhas(plataforma::ArquivoDoSistema("TALVEN.REG"), kMaxLinha, linha);
  } catch (const std::ios_base::failure&) {
    // A value found before the read error may remain in `achado`, but clearing `chaveExiste` makes
    // RegReadValue refuse it.
    chaveExiste = false;  // an unreadable registry holds nothing
  }
  return achado;
}

}  // namespace

// The result is the 1-based position of the last `c`, or 0 when it is absent. For example, "A\\B"
// gives 2.
size_t LastCharPos(char c, std::string_view texto) {
  const size_t p = texto.rfind(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

bool RegReadValue(ChaveRaiz raiz, std::string_view caminho, uint32_t tipo, size_t& tamanho,
                  std::vector<uint8_t>& dados) {
  // The key is everything before the last backslash and the value name everything after it;
  // "Chave\\" asks for the default value. A path with no backslash is refused.
  const size_t p = LastCharPos('\\', caminho);
  if (p == 0) return false;
  bool chaveExiste = false;
  std::optional<Valor> v = Procurar(raiz, caminho.substr(0, p - 1), caminho.substr(p), chaveExiste);
  // The stored kind must equal `tipo` exactly; a dword is never read as text.
  if (!chaveExiste || !v || v->tipo != tipo) return false;
  tamanho = v->dados.size();
  dados = std::move(v->dados);
  return true;
}

bool RegReadString(ChaveRaiz raiz, std::string_view caminho, std::string& texto) {
  size_t tamanho = 0;
  std::vector<uint8_t> dados;
  if (!RegReadValue(raiz, caminho, REG_SZ, tamanho, dados)) return false;
  // The trailing 0 that LerDado appended is dropped.
  texto.assign(dados.begin(), dados.end() - (tamanho > 0 ? 1 : 0));
  return true;
}

bool RegReadPath(ChaveRaiz raiz, std::string_view caminho, std::string& texto) {
  std::string lido;
  if (!RegReadString(raiz, caminho, lido)) return false;
  const std::string relativo = plataforma::CaminhoLocal(lido);
  texto = relativo;
  // Empty and absolute paths are returned as converted. A relative one goes, together with the
  // directory of TALVEN.REG and the data directory, to NaPastaOuNosDados, with a function that
  // joins a folder to it.
  if (texto.empty() || plataforma::CaminhoAbsoluto(texto)) return true;
  std::error_code erro;
  const auto registro = std::filesystem::absolute(plataforma::ArquivoDoSistema("TALVEN.REG"), erro);
  texto = plataforma::NaPastaOuNosDados(registro.lexically_normal().parent_path().string(),
                                        plataforma::DiretorioDeDados(),
                                        [&relativo](const std::string& pasta) { return pasta + "/" + relativo; });
  return true;
}

}  // namespace engine
