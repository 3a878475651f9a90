// System voices of the speech service, speech-dispatcher, through libspeechd:
// its synthesis voices, Portuguese first (Brazilian ahead); the service plays
// on its own, and speak-complete follows its begin, end and cancel events.
// Whatever the game does not set (output module, volume, punctuation) stays
// as the player configured the service.
//
// Nothing here waits on the service without a bound. libspeechd waits for
// every reply with none, so its calls are made on a thread of their own and
// the program waits for each at most a bound. A service that overruns one,
// hangs up, or leaves a text unstarted or unended is given up (Falha): the
// front end then speaks with its own voice.
#include <libspeechd.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "plataforma/texto1252.h"
#include "plataforma/vozes.h"

namespace plataforma {
namespace {

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPrazoConexao = 3s;  // the open, a service started on demand included
constexpr auto kPrazoChamada = 2s;  // any other call
constexpr auto kPrazoLista = 5s;    // the voice list, thousands of lines

std::string Segundos(Relogio::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + " s";
}

std::string Minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c == '_' ? '-' : char(::tolower(c)); });
  return s;
}

// The thread that makes libspeechd's calls, one after the other. What it
// shares with the program lives as long as either of them, so a call that
// never returns strands only this thread.
class Servente {
 public:
  Servente() : fila_(std::make_shared<Fila>()) {
    std::thread([f = fila_] {
      // A write to a service that went away fails instead of killing the
      // program; libspeechd's own thread, started from here, inherits this.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      f->Servir();
    }).detach();
  }
  ~Servente() { fila_->Encerrar(); }

  // f's result, or nothing when it did not return within `prazo`.
  template <class F>
  auto Executar(F f, Relogio::duration prazo) -> std::optional<decltype(f())> {
    using R = decltype(f());
    auto feito = std::make_shared<std::promise<R>>();
    std::future<R> resultado = feito->get_future();
    Enfileirar([f, feito] { feito->set_value(f()); });
    if (resultado.wait_for(prazo) != std::future_status::ready) return std::nullopt;
    return resultado.get();
  }
  void Enfileirar(std::function<void()> tarefa) { fila_->Por(std::move(tarefa)); }

 private:
  struct Fila {
    std::mutex mutex;
    std::condition_variable tem;
    std::deque<std::function<void()>> tarefas;
    bool fim = false;

    void Por(std::function<void()> t) {
      std::lock_guard trava(mutex);
      tarefas.push_back(std::move(t));
      tem.notify_one();
    }
    void Encerrar() {
      std::lock_guard trava(mutex);
      fim = true;
      tem.notify_one();
    }
    // Runs what was queued, to the last task queued before the end.
    void Servir() {
      for (;;) {
        std::function<void()> t;
        {
          std::unique_lock trava(mutex);
          tem.wait(trava, [this] { return fim || !tarefas.empty(); });
          if (tarefas.empty()) return;
          t = std::move(tarefas.front());
          tarefas.pop_front();
        }
        t();
      }
    }
  };
  std::shared_ptr<Fila> fila_;
};

struct VozDoServico {
  std::string nome, lingua;
};

// Portuguese voices first, Brazilian ones ahead, each group in the service's order.
std::vector<std::string> NaOrdemDoJogador(const std::vector<VozDoServico>& vozes) {
  std::vector<std::string> grupos[3];
  for (const VozDoServico& v : vozes) {
    const std::string l = Minusculas(v.lingua);
    grupos[l == "pt-br" ? 0 : l == "pt" || l.rfind("pt-", 0) == 0 ? 1 : 2].push_back(v.nome);
  }
  for (int g : {1, 2}) grupos[0].insert(grupos[0].end(), grupos[g].begin(), grupos[g].end());
  return grupos[0];
}

int Conectar(const SPDConnectionAddress& a) {
  if (a.method == SPD_METHOD_UNIX_SOCKET && a.unix_socket_name) {
    sockaddr_un su{};
    su.sun_family = AF_UNIX;
    if (std::strlen(a.unix_socket_name) >= sizeof su.sun_path) return -1;
    std::strcpy(su.sun_path, a.unix_socket_name);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&su), sizeof su) == 0) return s;
    if (s >= 0) close(s);
    return -1;
  }
  if (a.method != SPD_METHOD_INET_SOCKET || !a.inet_socket_host) return -1;
  addrinfo dica{}, *lista = nullptr;
  dica.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(a.inet_socket_host, std::to_string(a.inet_socket_port).c_str(), &dica, &lista) != 0) return -1;
  int s = -1;
  for (addrinfo* i = lista; i && s < 0; i = i->ai_next) {
    s = socket(i->ai_family, i->ai_socktype | SOCK_CLOEXEC, i->ai_protocol);
    if (s >= 0 && connect(s, i->ai_addr, i->ai_addrlen) != 0) {
      close(s);
      s = -1;
    }
  }
  freeaddrinfo(lista);
  return s;
}

// The service's voices, read on a connection of our own: libspeechd spends
// seconds gathering a reply of thousands of lines, this takes milliseconds.
// Lines are "249-name<TAB>language<TAB>variant", the last "249 OK ...".
// Empty, with the reason, when it fails.
std::vector<VozDoServico> ListarVozes(const SPDConnectionAddress& endereco, std::string& porque) {
  constexpr size_t kMaxBytes = 64u << 20, kMaxLinha = 4096;
  const auto limite = Relogio::now() + kPrazoLista;
  int s = Conectar(endereco);
  if (s < 0) {
    porque = "speech-dispatcher: sem conexao para a lista de vozes";
    return {};
  }
  const std::string pedido = "SET SELF CLIENT_NAME mirtalan:fala:vozes\r\nLIST SYNTHESIS_VOICES\r\nQUIT\r\n";
  std::vector<VozDoServico> vozes;
  std::string pendente;
  size_t lidos = 0;
  int respostas = 0;  // the client name's, then the list's
  bool completa = false;
  if (send(s, pedido.data(), pedido.size(), MSG_NOSIGNAL) != ssize_t(pedido.size())) porque = "speech-dispatcher: pedido recusado";
  while (porque.empty() && !completa) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
    pollfd p{s, POLLIN, 0};
    if (resta <= 0 || poll(&p, 1, int(resta)) <= 0) {
      porque = "speech-dispatcher nao deu a lista de vozes em " + Segundos(kPrazoLista);
      break;
    }
    char bloco[65536];
    ssize_t n = read(s, bloco, sizeof bloco);
    if (n <= 0 || (lidos += size_t(n)) > kMaxBytes) {
      porque = "speech-dispatcher: lista de vozes interrompida";
      break;
    }
    pendente.append(bloco, size_t(n));
    size_t inicio = 0;
    for (size_t fim; !completa && porque.empty() && (fim = pendente.find('\n', inicio)) != std::string::npos;
         inicio = fim + 1) {
      std::string linha = pendente.substr(inicio, fim - inicio);
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      if (linha.size() < 4 || (linha[3] != ' ' && linha[3] != '-')) {
        porque = "speech-dispatcher: resposta ilegivel";
      } else if (linha[3] == ' ') {
        if (linha[0] != '2') porque = "speech-dispatcher: " + linha;
        completa = ++respostas == 2;
      } else if (respostas == 1) {
        const size_t tab = linha.find('\t', 4);
        if (tab == std::string::npos) continue;
        vozes.push_back({linha.substr(4, tab - 4), linha.substr(tab + 1, linha.find('\t', tab + 1) - tab - 1)});
      }
    }
    pendente.erase(0, inicio);
    if (pendente.size() > kMaxLinha) porque = "speech-dispatcher: linha longa demais na lista de vozes";
  }
  close(s);
  if (!porque.empty()) return {};
  return vozes;
}

class VozSpeechd;
// libspeechd's callbacks carry no user data; there is one voice at a time.
VozSpeechd* ativa = nullptr;
std::mutex mutexAtiva;

class VozSpeechd : public VozSistema {
 public:
  // Null, with the reason, when the service cannot be reached in time.
  static std::unique_ptr<VozSpeechd> Abrir(std::string& porque) {
    auto voz = std::unique_ptr<VozSpeechd>(new VozSpeechd);
    char* erro = nullptr;
    // SPEECHD_ADDRESS, when set, names the service; otherwise the user's,
    // started on demand.
    // The threads that may outlive the voice share it.
    std::shared_ptr<SPDConnectionAddress> endereco(spd_get_default_address(&erro), [](SPDConnectionAddress* e) {
      if (e) SPDConnectionAddress__free(e);
    });
    std::free(erro);
    auto aberta = voz->servente_.Executar(
        [endereco] {
          char* erro = nullptr;
          SPDConnection* c = spd_open2("mirtalan", "fala", nullptr, SPD_MODE_THREADED, endereco.get(), 1, &erro);
          std::string porque = c ? "" : erro ? erro : "sem conexao";
          std::free(erro);
          return std::pair(c, porque);
        },
        kPrazoConexao);
    if (!aberta) {
      porque = "speech-dispatcher nao respondeu em " + Segundos(kPrazoConexao);
      voz->preso_ = true;
      return nullptr;
    }
    if (!aberta->first) {
      porque = "speech-dispatcher: " + aberta->second;
      std::replace(porque.begin(), porque.end(), '\n', ' ');
      return nullptr;
    }
    voz->conexao_ = aberta->first;
    voz->soquete_ = voz->conexao_->socket;
    {
      std::lock_guard trava(mutexAtiva);
      ativa = voz.get();
    }
    SPDConnection* c = voz->conexao_;
    c->callback_begin = &Comecou;
    c->callback_end = &Acabou;
    c->callback_cancel = &Acabou;
    if (!voz->Chamar([c] {
          return spd_set_notification_on(c, SPD_BEGIN) | spd_set_notification_on(c, SPD_END) |
                 spd_set_notification_on(c, SPD_CANCEL);
        })) {
      porque = voz->falha_;
      return nullptr;
    }
    voz->lista_ = LerVozes(endereco);
    return voz;
  }

  ~VozSpeechd() override {
    {
      std::lock_guard trava(mutexAtiva);
      ativa = nullptr;
    }
    if (conexao_) {
      SPDConnection* c = conexao_;
      auto fechar = [c] {
        spd_close(c);
        return true;
      };
      // Behind a call that never returned, the close waits its turn there.
      if (preso_) servente_.Enfileirar(fechar);
      else servente_.Executar(fechar, kPrazoChamada);
    }
  }

  std::vector<std::string> GetVoices() override {
    if (!lista_.valid()) return vozes_;
    if (lista_.wait_for(kPrazoLista) != std::future_status::ready) {
      Falhar("speech-dispatcher nao deu a lista de vozes em " + Segundos(kPrazoLista));
    } else {
      auto [lista, porque] = lista_.get();
      if (!porque.empty()) Falhar(porque);
      vozes_ = NaOrdemDoJogador(lista);
    }
    lista_ = {};
    return vozes_;
  }
  bool ListaEmSegundoPlano() const override { return true; }

  bool SetVoice(size_t indice) override {
    if (indice >= vozes_.size()) return false;
    SPDConnection* c = conexao_;
    const std::string nome = vozes_[indice];
    return Chamar([c, nome] { return spd_set_synthesis_voice(c, nome.c_str()); });
  }

  // The service counts -100 to 100.
  bool SetRate(int rate) override {
    SPDConnection* c = conexao_;
    return rate >= -10 && rate <= 10 && Chamar([c, rate] { return spd_set_voice_rate(c, rate * 10); });
  }

  bool Speak(std::string_view texto, bool purge) override {
    if (purge) Cancelar();
    if (!falha_.empty()) return false;
    // The service may say nothing at all of blanks, and never end them.
    if (std::none_of(texto.begin(), texto.end(), [](char c) { return uint8_t(c) > ' '; })) return true;
    std::string utf8;
    for (char c : texto) utf8 += Cp1252ParaUtf8(uint8_t(c));
    SPDConnection* c = conexao_;
    std::optional<int> id = Executar([c, utf8] { return spd_say(c, SPD_TEXT, utf8.c_str()); });
    if (!id) return false;
    if (*id < 0) {
      if (Desligado()) Falhar("speech-dispatcher terminou");
      return false;
    }
    const auto agora = Relogio::now();
    std::lock_guard trava(mutex_);
    // Its events may have come before spd_say returned.
    if (acabadas_.erase(size_t(*id))) return true;
    pendentes_[size_t(*id)] = {agora + kPrazoInicio, agora + kPrazoFim + kPrazoPorCaractere * long(texto.size()),
                               comecadas_.erase(size_t(*id)) > 0};
    return true;
  }

  bool WaitSpeakComplete(uint32_t ms) override {
    if (!falha_.empty()) return true;
    {
      std::unique_lock trava(mutex_);
      if (fim_.wait_for(trava, std::chrono::milliseconds(ms), [this] { return pendentes_.empty(); })) return true;
    }
    const std::string porque = Atraso();
    if (porque.empty()) return false;
    Falhar(porque);
    return true;
  }

  std::string Falha() override { return falha_; }

 private:
  VozSpeechd() = default;

  using Lista = std::pair<std::vector<VozDoServico>, std::string>;

  // The voice list, read on a thread of its own from the connection on.
  static std::future<Lista> LerVozes(std::shared_ptr<SPDConnectionAddress> endereco) {
    auto lida = std::make_shared<std::promise<Lista>>();
    std::future<Lista> lista = lida->get_future();
    std::thread([endereco, lida] {
      Lista l;
      if (endereco) l.first = ListarVozes(*endereco, l.second);
      else l.second = "speech-dispatcher: endereco desconhecido";
      lida->set_value(std::move(l));
    }).detach();
    return lista;
  }

  struct Prazos {
    Relogio::time_point inicio, fim;
    bool comecou;
  };

  // Runs a call that answers 0 on success; false when it failed or overran.
  template <class F>
  bool Chamar(F f) {
    std::optional<int> r = Executar(f);
    return r && *r == 0;
  }
  template <class F>
  auto Executar(F f) -> std::optional<decltype(f())> {
    if (preso_) return std::nullopt;
    auto r = servente_.Executar(f, kPrazoChamada);
    if (!r) {
      preso_ = true;
      Falhar("speech-dispatcher nao respondeu em " + Segundos(kPrazoChamada));
    }
    return r;
  }

  // Gives the service up: what it still had queued is cancelled, in case it
  // ever plays, and nothing is waited for any more.
  void Falhar(std::string porque) {
    if (falha_.empty()) falha_ = std::move(porque);
    SPDConnection* c = conexao_;
    if (c && !preso_) servente_.Enfileirar([c] { spd_cancel(c); });
    std::lock_guard trava(mutex_);
    pendentes_.clear();
  }

  // Why the text being spoken is given up, or empty while it may still come.
  std::string Atraso() {
    if (Desligado()) return "speech-dispatcher terminou";
    const auto agora = Relogio::now();
    std::lock_guard trava(mutex_);
    for (const auto& [id, p] : pendentes_) {
      if (!p.comecou && agora > p.inicio) return "o texto nao comecou em " + Segundos(kPrazoInicio);
      if (agora > p.fim) return "o texto nao terminou em " + Segundos(p.fim - p.inicio + kPrazoInicio);
    }
    return "";
  }

  // The service closed its end of the connection.
  bool Desligado() const {
    pollfd p{soquete_, POLLRDHUP, 0};
    return soquete_ >= 0 && poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL));
  }

  // The cancel of this connection: what it had queued is forgotten, and the
  // events still to come for it are dropped.
  void Cancelar() {
    SPDConnection* c = conexao_;
    if (!falha_.empty() || !Chamar([c] { return spd_cancel(c); })) return;
    std::lock_guard trava(mutex_);
    for (const auto& p : pendentes_) canceladas_.insert(p.first);
    pendentes_.clear();
  }

  // On libspeechd's thread.
  static void Comecou(size_t id, size_t, SPDNotificationType) {
    std::lock_guard trava(mutexAtiva);
    if (ativa) ativa->Marcar(id, false);
  }
  static void Acabou(size_t id, size_t, SPDNotificationType) {
    std::lock_guard trava(mutexAtiva);
    if (ativa) ativa->Marcar(id, true);
  }
  void Marcar(size_t id, bool acabou) {
    std::lock_guard trava(mutex_);
    if (canceladas_.count(id)) {
      if (acabou) canceladas_.erase(id);
      return;
    }
    auto p = pendentes_.find(id);
    if (!acabou) {
      if (p != pendentes_.end()) p->second.comecou = true;
      else comecadas_.insert(id);
      return;
    }
    if (p != pendentes_.end()) pendentes_.erase(p);
    else acabadas_.insert(id);
    if (pendentes_.empty()) fim_.notify_all();
  }

  Servente servente_;
  std::future<Lista> lista_;
  SPDConnection* conexao_ = nullptr;
  int soquete_ = -1;
  // A call never returned: the service thread is stuck in it.
  bool preso_ = false;
  std::string falha_;
  std::vector<std::string> vozes_;
  std::mutex mutex_;
  std::condition_variable fim_;
  std::map<size_t, Prazos> pendentes_;
  std::set<size_t> acabadas_, comecadas_, canceladas_;
};

class ServicoSpeechd : public ServicoVozes {
 public:
  std::unique_ptr<VozSistema> CriarVoz(std::string& porque) override { return VozSpeechd::Abrir(porque); }
  std::unique_ptr<DestinoAudio> CriarDestinoAudio(std::string& porque) override {
    porque = "speech-dispatcher nao oferece motores";
    return nullptr;
  }
  std::unique_ptr<EnumeradorMotores> CriarEnumerador(std::string& porque) override {
    porque = "speech-dispatcher nao oferece motores";
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<ServicoVozes> CriarServicoSpeechd() { return std::make_unique<ServicoSpeechd>(); }

}  // namespace plataforma
