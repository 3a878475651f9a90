// The browser's speech synthesis as a system voice: its Portuguese voices,
// Brazilian first; a text is an utterance, a purge cancels them all. Like
// the speech service, a text that does not begin or end in time makes the
// voice give up, so that the diphone voice speaks instead.
#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>

#include "plataforma/navegador/espera.h"
#include "plataforma/texto1252.h"
#include "plataforma/vozes.h"

namespace plataforma {
namespace {

// The page's state: the voices chosen from, and each utterance's progress
// by its number (1 begun, 2 ended), dropped once C++ has seen it end.
EM_JS(int, WsIniciar, (), {
  if (!window.speechSynthesis || !window.SpeechSynthesisUtterance) return 0;
  Module.webspeech = {vozes: [], voz: null, taxa: 1, estado: new Map(), geracao: 0};
  return 1;
});

// Portuguese voices, Brazilian first, as "name (language)" lines; empty
// while the browser has not loaded its list.
EM_JS(char*, WsVozes, (), {
  const todas = window.speechSynthesis.getVoices() || [];
  const lingua = function(v) { return String(v.lang || "").toLowerCase().replace("_", "-"); };
  const pt = todas.filter(function(v) { return lingua(v).startsWith('pt'); });
  pt.sort(function(a, b) { return (lingua(b) === 'pt-br') - (lingua(a) === 'pt-br'); });
  Module.webspeech.vozes = pt;
  const linhas = pt.map(function(v) { return v.name + ' (' + v.lang + ')'; }).join('\n');
  const n = lengthBytesUTF8(linhas) + 1;
  const p = _malloc(n);
  stringToUTF8(linhas, p, n);
  return p;
});

EM_JS(void, WsEscolher, (int indice), { Module.webspeech.voz = Module.webspeech.vozes[indice] || null; });

EM_JS(void, WsTaxa, (double taxa), { Module.webspeech.taxa = taxa; });

EM_JS(void, WsFalar, (const char* utf8, int numero, int purgar), {
  const ws = Module.webspeech;
  if (purgar) {
    ws.geracao++;
    ws.estado.clear();
    window.speechSynthesis.cancel();
  }
  const geracao = ws.geracao;
  const u = new window.SpeechSynthesisUtterance(UTF8ToString(utf8));
  if (ws.voz) {
    u.voice = ws.voz;
    u.lang = ws.voz.lang;
  }
  u.rate = ws.taxa;
  const marcar = function(e) {
    if (ws.geracao === geracao) ws.estado.set(numero, e);
    if (Module.acordar) Module.acordar();
  };
  u.onstart = function() { marcar(1); };
  u.onend = function() { marcar(2); };
  u.onerror = function() { marcar(2); };
  ws.estado.set(numero, 0);
  window.speechSynthesis.speak(u);
});

EM_JS(void, WsCancelar, (), {
  Module.webspeech.geracao++;
  Module.webspeech.estado.clear();
  window.speechSynthesis.cancel();
});

EM_JS(int, WsEstado, (int numero), {
  const e = Module.webspeech.estado.get(numero);
  if (e === 2) Module.webspeech.estado.delete(numero);
  return e === undefined ? 2 : e;
});

std::string Segundos(double ms) { return std::to_string(long(ms / 1000)) + " s"; }
std::string Segundos(std::chrono::milliseconds ms) { return Segundos(double(ms.count())); }

// Chrome loads its voices some time after the page; they are waited for
// this long before the browser is taken to have none in Portuguese.
constexpr double kEsperaDaListaMs = 1500;

class VozWebSpeech final : public VozSistema {
 public:
  std::vector<std::string> GetVoices() override {
    const double limite = emscripten_get_now() + kEsperaDaListaMs;
    std::vector<std::string> nomes;
    while (true) {
      char* linhas = WsVozes();
      std::string texto(linhas);
      free(linhas);
      for (size_t i = 0; i < texto.size();) {
        size_t fim = texto.find('\n', i);
        if (fim == std::string::npos) fim = texto.size();
        nomes.push_back(Utf8Para1252(texto.substr(i, fim - i)));
        i = fim + 1;
      }
      if (!nomes.empty() || emscripten_get_now() > limite) return nomes;
      navegador::Esperar(50);
    }
  }
  bool ListaEmSegundoPlano() const override { return true; }
  bool SetVoice(size_t indice) override {
    WsEscolher(int(indice));
    return true;
  }
  // -10 to 10: half to twice the voice's own rate.
  bool SetRate(int rate) override {
    if (rate < -10 || rate > 10) return false;
    WsTaxa(std::pow(2.0, rate / 10.0));
    return true;
  }

  bool Speak(std::string_view texto, bool purge) override {
    if (!falha_.empty()) return false;
    if (purge) pendentes_.clear();
    const double agora = emscripten_get_now();
    const Prazos p{++numero_, agora + kPrazoInicio.count(),
                   agora + double((kPrazoFim + kPrazoPorCaractere * long(texto.size())).count()), false};
    pendentes_.push_back(p);
    WsFalar(Texto1252ParaUtf8(texto).c_str(), p.numero, purge);
    return true;
  }

  bool WaitSpeakComplete(uint32_t ms) override {
    const double limite = emscripten_get_now() + ms;
    while (true) {
      if (!falha_.empty() || Conferir()) return true;
      if (emscripten_get_now() >= limite) return false;
      navegador::Esperar(uint32_t(limite - emscripten_get_now() + 0.999));
    }
  }

  std::string Falha() override { return falha_; }

 private:
  struct Prazos {
    int numero;
    double inicio, fim;
    bool comecou;
  };

  // True when every text has been spoken; gives the voice up on one late.
  bool Conferir() {
    const double agora = emscripten_get_now();
    for (auto i = pendentes_.begin(); i != pendentes_.end();) {
      const int estado = WsEstado(i->numero);
      if (estado == 2) {
        i = pendentes_.erase(i);
        continue;
      }
      i->comecou = i->comecou || estado == 1;
      if (!i->comecou && agora > i->inicio) return Desistir("o texto nao comecou em " + Segundos(kPrazoInicio));
      if (agora > i->fim) return Desistir("o texto nao terminou em " + Segundos(i->fim - i->inicio + kPrazoInicio.count()));
      ++i;
    }
    return pendentes_.empty();
  }

  bool Desistir(std::string porque) {
    falha_ = std::move(porque);
    pendentes_.clear();
    WsCancelar();
    return true;
  }

  std::deque<Prazos> pendentes_;
  int numero_ = 0;
  std::string falha_;
};

class ServicoWebSpeech final : public ServicoVozes {
 public:
  std::unique_ptr<VozSistema> CriarVoz(std::string& porque) override {
    if (!WsIniciar()) {
      porque = "o navegador nao tem sintese de fala";
      return nullptr;
    }
    return std::make_unique<VozWebSpeech>();
  }
  std::unique_ptr<DestinoAudio> CriarDestinoAudio(std::string& porque) override {
    porque = "o navegador nao toca vozes do sistema";
    return nullptr;
  }
  std::unique_ptr<EnumeradorMotores> CriarEnumerador(std::string& porque) override {
    porque = "o navegador nao tem motores de fala";
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<ServicoVozes> CriarServicoWebSpeech() { return std::make_unique<ServicoWebSpeech>(); }

}  // namespace plataforma
