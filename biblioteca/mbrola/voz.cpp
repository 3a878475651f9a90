// Reading a voice file: every count, offset and index is checked against the
// file's real size before it is followed, so a truncated, corrupt or foreign
// file is refused and never read past its end.
#include "voz.h"

#include <cstring>
#include <set>

#include "formato.h"

namespace mbrola {

namespace {

using formato::Campo;
using formato::Ler16;
using formato::Ler32;
using namespace formato::constantes;

// Room for a table of n records of `tamanho` bytes from `offset`, counted
// in 64 bits so that no product wraps around.
bool Cabe(uint64_t offset, uint64_t n, uint64_t tamanho, uint64_t total) {
  // Dividing the room left by the record size, instead of multiplying n by it, keeps the test
  // exact without overflow. For example, total 100, offset 40 and 15-byte records give 60 / 15 =
  // 4, so at most 4 records fit. Testing offset first keeps the subtraction from wrapping.
  return offset <= total && n <= (total - offset) / tamanho;
}

// Returns false always, so a caller can return its result directly; the reason is stored only when
// erro is given.
bool Falhar(std::string* erro, const std::string& motivo) {
  if (erro) *erro = motivo;
  return false;
}

bool LerFonemas(const uint8_t* p, uint32_t n, Voz& voz, std::string* erro) {
  std::set<std::string> vistos;
  for (uint32_t i = 0; i < n; ++i, p += kRegistroFonema) {
    const char* nome = reinterpret_cast<const char*>(p);
    // The scan is bounded at kMaxNome + 1 bytes, so a name with no terminator by then is refused
    // by the length test below.
    const size_t tamanho = strnlen(nome, kMaxNome + 1);
    if (tamanho == 0 || tamanho > kMaxNome) return Falhar(erro, "nome de fonema invalido");
    // Blanks, control bytes, non-ASCII bytes, ';' and '#' are refused in a name.
    for (size_t k = 0; k < tamanho; ++k)
      if (p[k] <= ' ' || p[k] >= 127 || p[k] == ';' || p[k] == '#') return Falhar(erro, "nome de fonema invalido");
    std::string s(nome, tamanho);
    if (!vistos.insert(s).second) return Falhar(erro, "fonema repetido: " + s);
    voz.fonemas.push_back(s);
    // Byte 7 of the record carries the voiced flag.
    voz.fonemaVozeado.push_back(p[7] & kVozeado);
  }
  // The pause phoneme "_" must be present.
  if (!vistos.count("_")) return Falhar(erro, "a voz nao tem a pausa _");
  return true;
}

bool LerDifone(const uint8_t* p, uint32_t marcas, uint32_t amostras, Voz& voz, std::string* erro) {
  const size_t n = voz.fonemas.size();
  // A record is two 16-bit phoneme indices followed by seven 32-bit fields, in DifoneLido's order.
  const uint16_t a = Ler16(p), b = Ler16(p + 2);
  DifoneLido d{Ler32(p + 4), Ler32(p + 8), Ler32(p + 12), Ler32(p + 16), Ler32(p + 20), Ler32(p + 24), Ler32(p + 28)};
  if (a >= n || b >= n) return Falhar(erro, "difone de fonema inexistente");
  // The table must already be filled with -1; a non-negative entry means this pair was seen
  // before.
  if (voz.tabela[a * n + b] >= 0) return Falhar(erro, "difone repetido: " + voz.fonemas[a] + "-" + voz.fonemas[b]);
  // Each end is checked as "start within the table, length within what is left", so start + length
  // is never summed and cannot wrap.
  if (d.amostra > amostras || d.amostras > amostras - d.amostra || d.marca > marcas || d.marcas > marcas - d.marca)
    return Falhar(erro, "difone fora do arquivo");
  // Needs inicio <= meio <= fim < amostras and at least two marks, so there is at least one
  // period.
  if (!(d.inicio <= d.meio && d.meio <= d.fim && d.fim < d.amostras) || d.marcas < 2)
    return Falhar(erro, "difone com limites invalidos");
  const uint32_t* m = voz.marcas.data() + d.marca;
  for (uint32_t k = 0; k < d.marcas; ++k) {
    // Marks must rise strictly and stay inside the diphone's own samples.
    if (m[k] >= d.amostras || (k > 0 && m[k] <= m[k - 1])) return Falhar(erro, "marcas fora de ordem");
    if (k > 0) voz.maiorPeriodo = std::max(voz.maiorPeriodo, m[k] - m[k - 1]);
  }
  // The marks must reach from at or before inicio to at or after fim.
  if (m[0] > d.inicio || m[d.marcas - 1] < d.fim) return Falhar(erro, "marcas nao cobrem o difone");
  // The index is taken before the push, so it names the record about to be added.
  voz.tabela[a * n + b] = int32_t(voz.difones.size());
  voz.difones.push_back(d);
  return true;
}

}  // namespace

std::optional<Voz> LerVoz(const uint8_t* bytes, size_t tamanho, std::string* erro) {
  if (tamanho < kCabecalho || std::memcmp(bytes, kMagica, sizeof kMagica) != 0) {
    Falhar(erro, "nao e um arquivo de voz");
    return std::nullopt;
  }
  auto campo = [&](Campo c) { return Ler32(bytes + c); };
  // The checks run in a fixed order: header length and magic, then version, exact size, rate, and
  // table bounds. Each table is read only after its bounds have passed.
  if (campo(kCampoVersao) != kVersao) {
    Falhar(erro, "versao de voz desconhecida");
    return std::nullopt;
  }
  // The size stored in the header must equal the buffer's size exactly, so trailing bytes are
  // refused as well as missing ones.
  if (campo(kCampoTamanho) != tamanho) {
    Falhar(erro, "arquivo de voz truncado");
    return std::nullopt;
  }
  if (campo(kCampoTaxa) != kTaxa) {
    Falhar(erro, "a voz nao e de 16000 Hz");
    return std::nullopt;
  }
  const uint32_t fonemas = campo(kCampoFonemas), difones = campo(kCampoDifones);
  const uint32_t marcas = campo(kCampoMarcas), amostras = campo(kCampoAmostras);
  // At most 256 phonemes are allowed, and every table, including the info text, must lie wholly
  // inside the file.
  if (fonemas == 0 || fonemas > 256 || !Cabe(campo(kCampoOffFonemas), fonemas, kRegistroFonema, tamanho) ||
      !Cabe(campo(kCampoOffDifones), difones, kRegistroDifone, tamanho) ||
      !Cabe(campo(kCampoOffMarcas), marcas, 4, tamanho) || !Cabe(campo(kCampoOffAmostras), amostras, 2, tamanho) ||
      !Cabe(campo(kCampoOffInfo), campo(kCampoBytesInfo), 1, tamanho)) {
    Falhar(erro, "tabelas fora do arquivo");
    return std::nullopt;
  }
  Voz voz;
  voz.altura = campo(kCampoAltura);
  if (voz.altura < 40 || voz.altura > 1000) {
    Falhar(erro, "altura da voz invalida");
    return std::nullopt;
  }
  if (!LerFonemas(bytes + campo(kCampoOffFonemas), fonemas, voz, erro)) return std::nullopt;
  // Phonemes are read first because the table's side is their count, and the marks are read before
  // the diphones because LerDifone checks against them.
  voz.tabela.assign(size_t(fonemas) * fonemas, -1);
  const uint8_t* m = bytes + campo(kCampoOffMarcas);
  voz.marcas.resize(marcas);
  voz.vozeadas.resize(marcas);
  for (uint32_t i = 0; i < marcas; ++i) {
    const uint32_t v = Ler32(m + 4 * i);
    // The voiced bit is split off, leaving only the sample position in marcas.
    voz.marcas[i] = v & ~kMarcaVozeada;
    voz.vozeadas[i] = (v & kMarcaVozeada) != 0;
  }
  const uint8_t* d = bytes + campo(kCampoOffDifones);
  for (uint32_t i = 0; i < difones; ++i)
    if (!LerDifone(d + i * kRegistroDifone, marcas, amostras, voz, erro)) return std::nullopt;
  const uint8_t* a = bytes + campo(kCampoOffAmostras);
  voz.amostras.resize(amostras);
  for (uint32_t i = 0; i < amostras; ++i) voz.amostras[i] = static_cast<int16_t>(Ler16(a + 2 * i));
  voz.info.assign(reinterpret_cast<const char*>(bytes + campo(kCampoOffInfo)), campo(kCampoBytesInfo));
  return voz;
}

std::optional<std::map<std::string, size_t, std::less<>>> Nomes(const Voz& voz, std::string_view renomear,
                                                                std::string_view clonar, std::string* erro) {
  auto pares = [](std::string_view lista, std::vector<std::pair<std::string, std::string>>& saida) {
    std::vector<std::string> nomes;
    size_t p = 0;
    while (p < lista.size()) {
      while (p < lista.size() && (lista[p] == ' ' || lista[p] == '\t' || lista[p] == '\n' || lista[p] == '\r')) ++p;
      size_t q = p;
      while (q < lista.size() && !(lista[q] == ' ' || lista[q] == '\t' || lista[q] == '\n' || lista[q] == '\r')) ++q;
      if (q > p) nomes.emplace_back(lista.substr(p, q - p));
      p = q;
    }
    // An odd number of words means some name has no partner.
    if (nomes.size() % 2) return false;
    for (size_t i = 0; i < nomes.size(); i += 2) saida.emplace_back(nomes[i], nomes[i + 1]);
    return true;
  };
  std::vector<std::pair<std::string, std::string>> trocas, copias;
  if (!pares(renomear, trocas) || !pares(clonar, copias)) {
    Falhar(erro, "lista de nomes com um nome sem par");
    return std::nullopt;
  }
  std::map<std::string, size_t, std::less<>> nomes;
  std::vector<std::string> novo = voz.fonemas;
  for (const auto& [antigo, outro] : trocas) {
    auto it = std::find(voz.fonemas.begin(), voz.fonemas.end(), antigo);
    if (it == voz.fonemas.end()) {
      Falhar(erro, "renomear: a voz nao tem o fonema " + antigo);
      return std::nullopt;
    }
    // Renames look names up in the voice's original list, so "a b b a" swaps a and b; clashes are
    // caught only afterwards.
    novo[size_t(it - voz.fonemas.begin())] = outro;
  }
  for (size_t i = 0; i < novo.size(); ++i) {
    // Names over 64 bytes are refused with the same message as a clash.
    if (novo[i].size() > 64 || !nomes.emplace(novo[i], i).second) {
      Falhar(erro, "dois fonemas com o nome " + novo[i]);
      return std::nullopt;
    }
  }
  for (const auto& [antigo, outro] : copias) {
    // Clones look names up in the map built so far, so they may name a renamed phoneme or an
    // earlier clone.
    auto it = nomes.find(antigo);
    if (it == nomes.end()) {
      Falhar(erro, "clonar: nao ha fonema " + antigo);
      return std::nullopt;
    }
    if (outro.size() > 64 || !nomes.emplace(outro, it->second).second) {
      Falhar(erro, "clonar: o nome " + outro + " ja existe");
      return std::nullopt;
    }
  }
  return nomes;
}

}  // namespace mbrola
