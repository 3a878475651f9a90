#include "medida.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iomanip>
#include <stdexcept>

namespace pronuncia {

namespace {

// espeak-ng's pt-br phoneme mnemonics and what each stands for in our names.
// A row may give two phonemes; "N", the final r and s, and the nasal vowel
// before m or n are told by their context in MapearEspeak.
struct Linha {
  std::string_view espeak;
  std::string_view nossos;
};
constexpr std::array<Linha, 62> kTabela{{
    {"a", "a"},       // open central a: casa
    {"&", "@"},       // reduced a, final and before a nasal consonant: casa, cama
    {"&~", "@"},      // nasal a: irmã, campo
    {"&U~", "@ w"},   // nasal diphthong: pão, falam
    {"aU", "a w"},    // a with the vocalised l or u: mal, mau
    {"aI", "a y"},    // pai
    {"e", "e"},       // closed e: mesa
    {"E", "ee"},      // open e: pé
    {"e~", "en"},     // nasal e
    {"eI", "e y"},    // leite; before N or m/n it is the nasal e of bem, tempo
    {"EI", "ee y"},   // papéis
    {"eU", "e w"},    // meu
    {"EU", "ee w"},   // céu, Israel
    {"i", "i"},       // vida
    {"I", "i"},       // unstressed i
    {"y", "i"},       // reduced final e or i: leite
    {"i~", "in"},     // nasal i
    {"iU", "i w"},    // fácil, partiu
    {"o", "o"},       // closed o: bolo
    {"O", "oo"},      // open o: bola
    {"o~", "on"},     // nasal o: põe
    {"oI", "o y"},    // boi
    {"OI", "oo y"},   // herói
    {"oU", "o w"},    // ou
    {"u", "u"},       // uva
    {"U", "u"},       // reduced final o: gato
    {"u~", "un"},     // nasal u: mundo
    {"uI", "u y"},    // fui
    {"j", "y"},       // front glide: pai, série
    {"w", "w"},       // back glide: quatro, pouco
    {"p", "p"},       // pato
    {"b", "b"},       // bola
    {"t", "t"},       // tatu
    {"d", "d"},       // dedo
    {"k", "k"},       // casa, quilo
    {"g", "g"},       // gato
    {"f", "f"},       // faca
    {"v", "v"},       // vaca
    {"m", "m"},       // mapa; after a vowel before a consonant, only its nasality
    {"n", "n"},       // navio; likewise
    {"l", "l"},       // lobo; before the front glide and a vowel, the palatal l
    {"S", "x"},       // chave
    {"Z", "j"},       // janela
    {"tS", "t x"},    // t before the i sound: tia
    {"dZ", "d j"},    // d before the i sound: dia
    {"n^", "nh"},     // banho
    {"l^", "lh"},     // filho (also written l j, see MapearEspeak)
    {"*", "r"},       // tap: caro
    {"R", "r"},       // tap after a consonant: prato
    {"r", "r"},       // coda r: mar (word-final: r2)
    {"x", "h"},       // guttural r: rato, carro
    {"s#", "s"},      // final s after a nasal: homens
    {"s", "s"},       // sapo (word-final: s2)
    {"z", "z"},       // casa (word-final: s2)
    {"N", ""},        // nasal coda: the vowel before it becomes nasal
    {"@-", ""},       // short vowel after a coda tap: porta
    {";", ""},        // hiatus mark: tia
    {"@", "@"},       // central vowel
    {"h", "h"},       // aspirated r
    {"", ""},         // empty element between separators
}};

const Linha* Buscar(std::string_view nome) {
  for (const auto& l : kTabela)
    if (l.espeak == nome) return &l;
  return nullptr;
}

std::vector<std::string> Separar(std::string_view s, char sep) {
  std::vector<std::string> partes;
  size_t i = 0;
  while (true) {
    size_t j = s.find(sep, i);
    partes.emplace_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return partes;
}

// The nasal vowel of an oral one, or "" when it has none.
std::string Nasal(std::string_view v) {
  if (v == "a" || v == "@") return "@";
  if (v == "e" || v == "ee" || v == "en") return "en";
  if (v == "i" || v == "in") return "in";
  if (v == "o" || v == "oo" || v == "on") return "on";
  if (v == "u" || v == "un") return "un";
  return "";
}

bool Consoante(std::string_view f) { return !f.empty() && !Vogal(f) && f != "y" && f != "w"; }

// Removes phoneme i, keeping the stress on the phoneme it was on.
void Apagar(Transcricao& t, size_t i) {
  t.fonemas.erase(t.fonemas.begin() + static_cast<long>(i));
  if (t.tonica > static_cast<int>(i)) --t.tonica;
}

// The vowel (or e-y diphthong) that ends before position fim nasalised;
// false when there is none. The nasal e closes its diphthong: bem is "en",
// with the final glide m2 added at the word end.
bool Nasalizar(Transcricao& t, size_t fim) {
  auto& f = t.fonemas;
  if (fim >= 2 && f[fim - 1] == "y" && (f[fim - 2] == "e" || f[fim - 2] == "ee")) {
    f[fim - 2] = "en";
    Apagar(t, fim - 1);
    return true;
  }
  if (fim >= 1 && !Nasal(f[fim - 1]).empty()) {
    f[fim - 1] = Nasal(f[fim - 1]);
    return true;
  }
  return false;
}

}  // namespace

bool Vogal(std::string_view f) {
  static const std::set<std::string_view> vogais{"a", "@", "e", "ee", "en", "i", "in", "o", "oo", "on", "u", "un"};
  return vogais.count(f) != 0;
}

bool ParaCp1252(std::string_view u, std::string& saida) {
  saida.clear();
  for (size_t i = 0; i < u.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(u[i]);
    if (c < 0x80) {
      saida.push_back(static_cast<char>(c));
    } else if ((c & 0xE0) == 0xC0 && i + 1 < u.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(u[++i]) & 0x3Fu);
      if (cp < 0xA0 || cp > 0xFF) return false;
      saida.push_back(static_cast<char>(cp));
    } else {
      return false;
    }
  }
  return true;
}

uint32_t Hash(std::string_view palavra) {
  uint32_t h = 2166136261u;
  for (unsigned char c : palavra) h = (h ^ c) * 16777619u;
  return h;
}

namespace {

// Lowers A-Z and the accented capitals of Windows-1252, and of UTF-8's
// two-byte Latin-1 letters (C3 80 to C3 9E but the multiplication sign).
void Minusculas(std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') s[i] = static_cast<char>(c + 32);
    if (c == 0xC3 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = static_cast<char>(d + 32);
      ++i;
    }
  }
}

}  // namespace

std::vector<std::string> LerPalavras(const std::string& arquivo, Conjunto conjunto, int passo, bool minusculas) {
  std::ifstream f(arquivo);
  if (!f) throw std::runtime_error("nao abri " + arquivo);
  std::vector<std::string> palavras;
  std::string linha, cp;
  long n = 0;
  while (std::getline(f, linha)) {
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (minusculas) Minusculas(linha);
    if (linha.size() > 64 || !ParaCp1252(linha, cp) || cp.size() < 2) continue;
    bool letras = std::all_of(cp.begin(), cp.end(), [](char ch) {
      unsigned char c = static_cast<unsigned char>(ch);
      return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c != 0xF7);
    });
    if (!letras) continue;
    bool reservada = Reservada(linha);
    if ((conjunto == Conjunto::kReservadas && !reservada) || (conjunto == Conjunto::kAjuste && reservada)) continue;
    if (n++ % passo == 0) palavras.push_back(linha);
  }
  return palavras;
}

Espeak::Espeak() {
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0)
    throw std::runtime_error("espeak-ng nao iniciou");
  if (espeak_SetVoiceByName("pt-br") != EE_OK) throw std::runtime_error("espeak-ng nao tem a voz pt-br");
}

Espeak::~Espeak() { espeak_Terminate(); }

bool Espeak::Transcrever(const std::string& palavra, Transcricao& t) {
  const void* texto = palavra.c_str();
  // Phoneme mnemonics, each followed by "|": what espeak-ng -x prints.
  std::string fonemas = espeak_TextToPhonemes(&texto, espeakCHARS_AUTO, '|' << 8);
  if (texto != nullptr) return false;  // more than one clause
  return MapearEspeak(fonemas, t);
}

bool MapearEspeak(std::string_view texto, Transcricao& t) {
  t = {};
  std::vector<std::string> nomes = Separar(texto, '|');
  while (!nomes.empty() && nomes.back().empty()) nomes.pop_back();
  auto& f = t.fonemas;
  for (size_t k = 0; k < nomes.size(); ++k) {
    std::string nome = nomes[k];
    bool tonica = false;
    while (!nome.empty() && (nome[0] == '\'' || nome[0] == ',')) {
      tonica = tonica || nome[0] == '\'';
      nome.erase(0, 1);
    }
    if (nome == "_" || nome.find('_') != std::string::npos) return false;  // a pause: spelled or split
    const Linha* linha = Buscar(nome);
    if (nome == "N") {
      Nasalizar(t, f.size());
      continue;
    }
    if (tonica && t.tonica < 0) t.tonica = static_cast<int>(f.size());
    if (linha == nullptr) {
      f.push_back("?" + nome);  // shows up among the disagreements
      continue;
    }
    if (nome == "y" && !f.empty() && Vogal(f.back())) {  // after a vowel it is the glide: cães
      f.push_back("y");
      continue;
    }
    for (const auto& n : Separar(linha->nossos, ' '))
      if (!n.empty()) f.push_back(n);
  }
  // m or n after a vowel and before a consonant only marks the vowel nasal
  // (campo, tempo); l followed by the glide is the palatal l (filho).
  for (size_t i = 1; i + 1 < f.size(); ++i) {
    if ((f[i] != "m" && f[i] != "n") || !Consoante(f[i + 1])) continue;
    size_t antes = f.size();
    if (Nasalizar(t, i)) Apagar(t, i - (antes - f.size()));
  }
  for (size_t i = 0; i + 2 < f.size(); ++i) {
    if (f[i] == "l" && f[i + 1] == "y" && Vogal(f[i + 2])) {
      f[i] = "lh";
      Apagar(t, i + 1);
    }
  }
  // Word end: the final nasal e ends in the nasal glide (bem, homens), the
  // final r and s are their word-final phonemes.
  size_t fim = f.size();
  if (fim > 0 && (f[fim - 1] == "s" || f[fim - 1] == "z")) --fim;
  if (fim > 0 && f[fim - 1] == "en" && !nomes.empty()) {
    std::string ultimo = nomes.back();
    bool comS = ultimo == "s" || ultimo == "s#";
    std::string nasal = nomes[nomes.size() - (comS ? 2 : 1)];
    if (nasal == "N") f.insert(f.begin() + static_cast<long>(fim), "m2");
  }
  if (!f.empty() && f.back() == "r") f.back() = "r2";
  if (!f.empty() && (f.back() == "s" || f.back() == "z")) f.back() = "s2";
  return !f.empty();
}

Transcricao DeCadeiaFonetica(std::string_view cadeia) {
  // The diphone voice's symbols, longest first, in our names.
  static const std::vector<std::pair<std::string_view, std::string_view>> simbolos{
      {"e~ys", "en m2 s"}, {"a~w", "@ w"}, {"a~y", "@ y"}, {"e~y", "en m2"}, {"o~y", "on y"}, {"u~y", "un y"},
      {"o^w", "o w"},     {"tch", "t x"}, {"i~s", "in s"}, {"o~s", "on s"},  {"u~s", "un s"},  {"a~", "@"},
      {"e~", "en"},       {"i~", "in"},   {"o~", "on"},    {"u~", "un"},     {"a^", "@"},      {"e^", "e"},
      {"o^", "o"},        {"dj", "d j"},  {"kw", "k w"},   {"gw", "g w"},    {"ks", "k s"},    {"lh", "lh"},
      {"nh", "nh"},       {"rr", "h"},    {"a", "a"},      {"e", "ee"},      {"i", "i"},       {"o", "oo"},
      {"u", "u"},         {"y", "y"},     {"w", "w"},      {"p", "p"},       {"b", "b"},       {"t", "t"},
      {"d", "d"},         {"k", "k"},     {"g", "g"},      {"f", "f"},       {"v", "v"},       {"s", "s"},
      {"z", "z"},         {"x", "x"},     {"j", "j"},      {"m", "m"},       {"n", "n"},       {"l", "l"},
      {"r", "r"}};
  Transcricao t;
  auto& f = t.fonemas;
  for (size_t i = 0; i < cadeia.size();) {
    char c = cadeia[i];
    if (c == '[' || c == ']' || c == '/' || c == ' ') {
      ++i;
      continue;
    }
    if (c == '_' && i + 1 < cadeia.size()) {  // a spelled character
      f.push_back(std::string("?_") + cadeia[i + 1]);
      i += 2;
      continue;
    }
    bool achou = false;
    for (const auto& [s, nossos] : simbolos) {
      if (i + s.size() > cadeia.size()) continue;
      bool igual = true;
      for (size_t k = 0; k < s.size() && igual; ++k)
        igual = std::tolower(static_cast<unsigned char>(cadeia[i + k])) == s[k];
      if (!igual) continue;
      if (std::isupper(static_cast<unsigned char>(c)) && t.tonica < 0) t.tonica = static_cast<int>(f.size());
      for (const auto& n : Separar(nossos, ' ')) f.push_back(n);
      i += s.size();
      achou = true;
      break;
    }
    if (!achou) f.push_back(std::string("?") + cadeia[i++]);
  }
  if (!f.empty() && f.back() == "r") f.back() = "r2";
  if (!f.empty() && (f.back() == "s" || f.back() == "z")) f.back() = "s2";
  return t;
}

Transcricao DeListaDeFonemas(const std::vector<std::string>& lista) {
  Transcricao t;
  for (const auto& linha : lista) {
    if (linha.empty() || linha[0] == ';' || linha == "__") continue;
    std::string_view f = linha;
    if (f[0] == '>') {
      if (t.tonica < 0) t.tonica = static_cast<int>(t.fonemas.size());
      f.remove_prefix(1);
    }
    if (!f.empty() && f[0] == '\xA8') f.remove_prefix(1);
    t.fonemas.emplace_back(f);
  }
  return t;
}

std::string LinhaDaFrase(const std::vector<std::string>& lista) {
  std::string linha, palavra;
  for (const auto& l : lista) {
    if (!l.empty() && l[0] == ';') continue;
    if (l.empty() || l[0] == '_') {  // a word's end, a pause or the last "__"
      if (l.size() > 1 && l != "__") palavra = l;
      if (!palavra.empty()) linha += (linha.empty() ? "" : " / ") + palavra;
      palavra.clear();
      continue;
    }
    palavra += (palavra.empty() ? "" : " ") + l;
  }
  return linha;
}

namespace {

// The syllable of the stressed phoneme: how many vowels come before it (a
// mark on a consonant counts for the vowel after it); -1 when unstressed.
int SilabaTonica(const Transcricao& t) {
  if (t.tonica < 0) return -1;
  int n = 0;
  for (int i = 0; i < t.tonica && i < static_cast<int>(t.fonemas.size()); ++i) n += Vogal(t.fonemas[i]);
  return n;
}

void Fundir(Transcricao& t, Modo modo) {
  for (auto& f : t.fonemas) {
    if (modo.fundirAbertas && f == "ee") f = "e";
    if (modo.fundirAbertas && f == "oo") f = "o";
    if (modo.fundirCentral && f == "@") f = "a";
  }
}

}  // namespace

void Comparacao::Somar(const std::string& palavra, Transcricao nossa, Transcricao ref) {
  Fundir(nossa, modo_);
  Fundir(ref, modo_);
  const auto& a = nossa.fonemas;
  const auto& b = ref.fonemas;
  // Edit distance with its alignment, to name the disagreements.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
  auto anotar = [&](const std::string& x, const std::string& y) {
    auto& [n, exemplos] = trocas_[{x, y}];
    ++n;
    if (exemplos.size() < 8 && std::find(exemplos.begin(), exemplos.end(), palavra) == exemplos.end())
      exemplos.push_back(palavra);
  };
  for (size_t i = a.size(), j = b.size(); i > 0 || j > 0;) {
    if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)) {
      if (a[i - 1] != b[j - 1]) anotar(a[i - 1], b[j - 1]);
      --i, --j;
    } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
      anotar(a[--i], "-");
    } else {
      anotar("-", b[--j]);
    }
  }
  auto& fig = figuras_;
  ++fig.palavras;
  fig.fonemasReferencia += b.size();
  fig.distancia += d[a.size()][b.size()];
  fig.identicas += a == b;
  fig.semTonicaNossa += nossa.tonica < 0;
  if (ref.tonica >= 0) {
    ++fig.comTonicaReferencia;
    fig.tonicaIgual += SilabaTonica(nossa) == SilabaTonica(ref);
  }
}

void Comparacao::Relatar(std::ostream& s, size_t quantas, size_t exemplos) const {
  const auto& f = figuras_;
  s << std::fixed << std::setprecision(2) << "palavras " << f.palavras << "\n"
    << "taxa de erro de fonemas " << f.TaxaDeErro() << "% (" << f.distancia << " de " << f.fonemasReferencia
    << ")\n"
    << "palavras identicas " << f.Identicas() << "%\n"
    << "silaba tonica igual " << f.Tonica() << "% (de " << f.comTonicaReferencia << " com tonica no espeak-ng)\n"
    << "palavras sem tonica " << f.SemTonica() << "% (" << f.semTonicaNossa << ")\n";
  std::vector<std::pair<size_t, const decltype(trocas_)::value_type*>> lista;
  for (const auto& t : trocas_) lista.push_back({t.second.first, &t});
  std::stable_sort(lista.begin(), lista.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  s << "divergencias mais comuns (nossa -> espeak-ng):\n";
  for (size_t i = 0; i < lista.size() && i < quantas; ++i) {
    const auto& [par, info] = *lista[i].second;
    s << "  " << par.first << " -> " << par.second << "  " << info.first << "  ";
    for (size_t k = 0; k < info.second.size() && k < exemplos; ++k) s << (k ? ", " : "") << info.second[k];
    s << "\n";
  }
}

size_t Medir(Espeak& espeak, const std::vector<std::string>& palavras, const Transcritor& nossa,
             const std::vector<Comparacao*>& comparacoes, std::ostream* diferencas) {
  size_t recusadas = 0;
  std::string cp;
  for (const auto& palavra : palavras) {
    Transcricao ref;
    if (!espeak.Transcrever(palavra, ref) || !ParaCp1252(palavra, cp)) {
      ++recusadas;
      continue;
    }
    Transcricao t = nossa(cp);
    if (diferencas != nullptr && (t.fonemas != ref.fonemas || t.tonica != ref.tonica))
      *diferencas << palavra << "\t" << Texto(t) << "\t" << Texto(ref) << "\n";
    for (auto* c : comparacoes) c->Somar(palavra, t, ref);
  }
  return recusadas;
}

std::string Texto(const Transcricao& t) {
  std::string s;
  for (size_t i = 0; i < t.fonemas.size(); ++i)
    s += (i ? " " : "") + std::string(static_cast<int>(i) == t.tonica ? ">" : "") + t.fonemas[i];
  return s;
}

void SomarDifones(const Transcricao& t, std::set<std::pair<std::string, std::string>>& pares) {
  std::string antes = "_";
  for (const auto& f : t.fonemas) {
    pares.insert({antes, f});
    antes = f;
  }
  pares.insert({antes, "_"});
}

}  // namespace pronuncia
