// Line reading, case conversion and number parsing for the engine's loaders.
#include "tradutor/engine/arquivo.h"

#include <charconv>
#include <cstdio>
#include <ios>
#include <memory>

#include "plataforma/arquivos.h"

namespace engine {
// Bytes are read one at a time; a CR is held back until the next byte decides its fate, so
// "ab\r\n" gives "ab" while "ab\rc\n" gives "ab\rc". Bytes past `limite` are dropped, but the line
// still runs on to its LF.
bool LerLinhas(std::string_view caminho, size_t limite,
               const std::function<bool(std::string_view)>& linha) {
  plataforma::Arquivo f(plataforma::AbrirArquivo(caminho, "rb"));
  if (!f) return false;
  std::string atual;
  bool cr = false;       // a CR waits: dropped if LF follows, kept otherwise
  bool temLinha = false;  // bytes seen since the last line end
  int ch;
  while ((ch = std::getc(f.get())) != EOF) {
    if (ch == '\n') {
      cr = false;
      // Stopping early through the callback still counts as success.
      if (!linha(atual)) return true;
      atual.clear();
      temLinha = false;
      continue;
    }
    if (cr && atual.size() < limite) atual += '\r';
    cr = ch == '\r';
    temLinha = true;
    if (!cr && atual.size() < limite) atual += static_cast<char>(ch);
  }
  if (std::ferror(f.get())) throw plataforma::ErroDeLeitura(std::string(caminho));
  // A CR right at the end of the file has no LF after it, so it is kept. When the file ends with a
  // line end, `temLinha` is false and no empty last line is reported.
  if (cr && atual.size() < limite) atual += '\r';
  if (temLinha) linha(atual);
  return true;
}

std::string_view Aparar(std::string_view s) {
  size_t i = 0, j = s.size();
  while (i < j && static_cast<unsigned char>(s[i]) <= 32) ++i;
  while (j > i && static_cast<unsigned char>(s[j - 1]) <= 32) --j;
  return s.substr(i, j - i);
}

// The '+' is stripped here because from_chars does not take it. "+-5" is refused so that two signs
// cannot pass; out-of-range text fails in from_chars and leaves `valor` untouched.
bool LerInteiro(std::string_view s, int& valor) {
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '-') return false;
  }
  if (s.empty()) return false;
  int v = 0;
  auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (erro != std::errc() || fim != s.data() + s.size()) return false;
  valor = v;
  return true;
}

}  // namespace engine
