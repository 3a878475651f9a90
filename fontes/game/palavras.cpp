// The word list: read once at start-up and validated strictly, so a player
// never meets a malformed word. With accents on, a line may also hold the
// accented letters of Portuguese, and the file may be UTF-8.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "game/jogo.h"
#include "plataforma/arquivos.h"
#include "plataforma/diario.h"
#include "plataforma/texto1252.h"

namespace jogo {

namespace {

constexpr int kCtrlZ = 26;
// A character of a UTF-8 list that has no Windows-1252 byte of the upper
// half, or a sequence that is not UTF-8: never a letter.
constexpr int kOutro = 256;

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that starts none.
int TamanhoUtf8(int c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// How a list is written: UTF-8 when it starts with the byte-order mark or
// holds one complete sequence of UTF-8 (the letters of Windows-1252 never
// form one, as none of them is a continuation byte); else Windows-1252.
// `inicio` is where its text starts, after the mark.
struct Codificacao {
  bool utf8 = false;
  long inicio = 0;
};

Codificacao CodificacaoDaLista(std::FILE* f) {
  unsigned char marca[3];
  if (std::fread(marca, 1, 3, f) == 3 && std::memcmp(marca, "\xEF\xBB\xBF", 3) == 0) return {true, 3};
  std::rewind(f);
  for (int c, faltam = 0; (c = std::getc(f)) != EOF && c != kCtrlZ;) {
    if (faltam > 0 && (c & 0xC0) == 0x80) {
      if (--faltam == 0) return {true, 0};
    } else {
      faltam = TamanhoUtf8(c) - 1;
    }
  }
  return {};
}

// The characters of the list as Windows-1252 bytes, with one of look-ahead;
// in a UTF-8 list a sequence becomes its byte, or kOutro.
class LeitorDaLista {
 public:
  LeitorDaLista(std::FILE* f, bool utf8) : f_(f), utf8_(utf8) {}
  int Espiar() {
    if (!espiado_) espiado_ = Ler();
    return *espiado_;
  }
  int Proximo() {
    const int c = Espiar();
    espiado_.reset();
    return c;
  }

 private:
  int Ler() {
    const int c = std::getc(f_);
    if (!utf8_ || c == EOF || c < 0x80) return c;
    const int n = TamanhoUtf8(c);
    if (n == 0) return kOutro;
    int ponto = c & (0xFF >> (n + 1));
    for (int i = 1; i < n; ++i) {
      const int d = std::getc(f_);
      if ((d & 0xC0) != 0x80) {
        if (d != EOF) std::ungetc(d, f_);
        return kOutro;
      }
      ponto = ponto << 6 | (d & 0x3F);
    }
    return ponto >= 0xA0 && ponto <= 0xFF ? ponto : kOutro;
  }

  std::FILE* f_;
  bool utf8_;
  std::optional<int> espiado_;
};

}  // namespace

void Jogo::LoadWordList() {
  plataforma::Arquivo arquivo(plataforma::AbrirArquivo(WordListPath, "rb"));
  if (!arquivo) {
    SayMessage("JGARNENC");
    CancelarPrograma("JGPRGCAN");
  }
  std::FILE* f = arquivo.get();
  Codificacao codificacao;
  if (acentos_) {
    codificacao = CodificacaoDaLista(f);
    // The text is read again from its start; a list that cannot be is unreadable.
    if (std::ferror(f) || std::fseek(f, codificacao.inicio, SEEK_SET) != 0) ErroDeLeitura();
  }
  LeitorDaLista leitor(f, codificacao.utf8);
  WordList.clear();
  WordCount = 0;
  auto fimDoTexto = [&leitor] { return leitor.Espiar() == EOF || leitor.Espiar() == kCtrlZ; };
  while (!fimDoTexto()) {
    if (WordCount >= kMaxPalavras) {
      SayMessage("JGMAXPAL");
      CancelarPrograma("JGPRGCAN");
    }
    // One line: every character is checked, the first 40 are kept.
    std::string linha;
    while (!fimDoTexto()) {
      const int c = leitor.Proximo();
      if (c == '\n') break;
      if (c == '\r') continue;
      const uint8_t letra = LetraDaLista(c);
      if (letra == 0) ErroNaLista(WordCount + 1);
      if (linha.size() < kTamanhoPalavra) linha += char(letra);
    }
    WordList.push_back(linha);
    ++WordCount;
  }
  // A list that opened but cannot be read is not taken for a shorter one.
  if (std::ferror(f)) ErroDeLeitura();
  plataforma::diario::Registrar("palavras", std::to_string(WordCount));
  // Too few words to play with: a clear message in place of a game that
  // cannot choose, or that repeats its only word. Blank lines are no words.
  const auto palavras =
      std::count_if(WordList.begin(), WordList.end(), [](const std::string& p) { return !p.empty(); });
  if (palavras == 0) {
    SayMessage("JGSEMPAL");
    CancelarPrograma("JGPRGCAN");
  }
  if (palavras == 1) SayMessage("JGUMAPAL");
}

// A character of a line as stored, upper-cased; 0 when it is no letter of
// the list: "A" to "Z", and with accents on, the Portuguese accented letters.
uint8_t Jogo::LetraDaLista(int c) const {
  if (c < 0 || c > 255) return 0;
  if (!acentos_) {
    const uint8_t m = plataforma::MaiusculaAscii(c);
    return m >= 'A' && m <= 'Z' ? m : 0;
  }
  return plataforma::LetraBase(uint8_t(c)) ? plataforma::Maiuscula(uint8_t(c)) : 0;
}

void Jogo::ErroNaLista(int linha) {
  SayMessage("JGERRPAL");
  std::string numero = std::to_string(linha);
  console_.WriteLine(numero);
  for (char digito : numero) {
    fala_.SpeakChar(uint8_t(digito));
    EsperarFala();
    console_.PauseMs(200);
  }
  CancelarPrograma("JGPRGCAN");
}

void Jogo::ErroDeLeitura() {
  const std::string texto = "Erro de leitura no arquivo " + WordListPath;
  console_.WriteLine(texto);
  fala_.SpeakText(texto);
  EsperarFala();
  CancelarPrograma("JGPRGCAN");
}

// Ends the program after the message, with the normal exit code and
// without closing the window first.
void Jogo::CancelarPrograma(std::string_view codigo) {
  SayMessage(codigo);
  plataforma::EncerrarPrograma(0);
}

}  // namespace jogo
