// Exceptions: loading, sorting and lookup with the plural and verb endings
// stripped.
#include "tradutor/engine/uttsExcessoes.h"

#include <utility>

#include "tradutor/engine/arquivo.h"

namespace engine {

bool UttsExcessoes::LoadExceptions(std::string_view arquivo) {
  tabela_.clear();
  const bool aberto = LerLinhas(arquivo, kMaxLinha, [this](std::string_view linha) {
    if (linha.empty()) return true;
    const std::string l = Maiusculas(linha);
    const size_t igual = l.find('=');
    palavra_alias e;
    if (igual == std::string::npos) {
      // Without "=" the whole line is the word, closed by a "|" that no
      // word of a text holds: such an entry never matches.
      e.word = l + "|";
    } else {
      e.word = l.substr(0, igual);
      const size_t barra = l.find('|', igual + 1);
      e.replacement = l.substr(igual + 1, barra == std::string::npos ? std::string::npos : barra - igual - 1);
    }
    tabela_.push_back(std::move(e));
    return tabela_.size() < kMaxExcecoes;
  });
  if (!aberto) return false;
  if (tabela_.size() > 1) SortExceptions(0, static_cast<int>(tabela_.size()) - 1);
  return true;
}

// Quicksort on the middle entry. Entries with equal words keep the order
// this partitioning gives them, which decides which one a lookup finds. The
// smaller part is sorted by recursion and the larger one by the loop, so
// the depth stays logarithmic whatever the file's order.
void UttsExcessoes::SortExceptions(int primeiro, int ultimo) {
  while (primeiro < ultimo) {
    int i = primeiro, j = ultimo;
    const std::string pivo = tabela_[static_cast<size_t>((primeiro + ultimo) / 2)].word;
    while (i <= j) {
      while (tabela_[static_cast<size_t>(i)].word < pivo) ++i;
      while (tabela_[static_cast<size_t>(j)].word > pivo) --j;
      if (i <= j) {
        std::swap(tabela_[static_cast<size_t>(i)], tabela_[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    }
    if (j - primeiro < ultimo - i) {
      SortExceptions(primeiro, j);
      primeiro = i;
    } else {
      SortExceptions(i, ultimo);
      ultimo = j;
    }
  }
}

const palavra_alias* UttsExcessoes::Buscar(std::string_view palavra) const {
  int baixo = 0, alto = static_cast<int>(tabela_.size()) - 1;
  while (baixo <= alto) {
    const int meio = (baixo + alto) / 2;
    const palavra_alias& e = tabela_[static_cast<size_t>(meio)];
    const int c = palavra.compare(e.word);
    if (c == 0) return &e;
    if (c > 0) baixo = meio + 1;
    else alto = meio - 1;
  }
  return nullptr;
}

void UttsExcessoes::LookupException(std::string& palavra) const {
  std::string sufixo;
  std::string w = palavra;
  while (!w.empty()) {
    if (const palavra_alias* e = Buscar(w)) {
      palavra = e->replacement + sufixo;
      return;
    }
    const char ultima = w.back();
    if (ultima != 'S' && ultima != 'M') break;
    sufixo.insert(sufixo.begin(), ultima);
    w.pop_back();
  }
  // Not found: the word stays as it was (with every stripped letter back).
}

}  // namespace engine
