// fala: the speech pipeline from the command line, for people who write
// rules and for checking what the game would say. It reads TALVEN.INI like
// the game and runs on the headless platform, so nothing is played.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "plataforma/arquivos.h"
#include "plataforma/ini.h"
#include "plataforma/texto1252.h"
#include "console/console.h"
#include "tradutor/engine/arquivo.h"
#include "tradutor/engine/tts.h"
#include "tradutor/engine/uttsTonica.h"
#include "plataforma/vozes.h"
#include "tradutor/frontend/modulos.h"
#include "tradutor/voices/despachante.h"
#include "tradutor/voices/motor/cola_motor.h"
#include "tradutor/wave/wave.h"

namespace {

// Printed on standard output for --help, and on standard error with exit code 2 for an unknown
// mode or too few arguments.
constexpr const char* kUso =
    "uso: fala --fonetica TEXTO     a cadeia fonetica das regras de leitura\n"
    "       fala --numero N         o numero por extenso\n"
    "       fala --sons TEXTO       o que a voz toca, uma linha por som\n"
    "       fala --difones FONETICO as pecas que o sintetizador junta\n"
    "       fala --wav SAIDA.wav TEXTO  o que se ouviria, num arquivo\n"
    "       fala --motor-texto TEXTO    o texto preparado pelo motor fonetico\n"
    "       fala --motor-tonica PALAVRA a posicao da vogal tonica\n"
    "       fala --motor-excecao PALAVRA a palavra depois das excecoes\n"
    "       fala --motor-etapas TEXTO   todas as listas do motor\n"
    "       fala --pho TEXTO            as linhas que o sintetizador recebe\n"
    "       fala --motor-wav SAIDA.wav TEXTO  a fala do motor fonetico, num arquivo\n"
    "       fala --motor-sons TEXTO     os trechos que o motor entrega ao tocador\n"
    "       fala --vozes            as vozes do sistema de cada TIPOSAPI, pelo numero de VOZ\n"
    "       fala --help             este texto\n";

// An output file that did not open is said at once, with its name and the
// reason, before any work is done; a file that did is closed for its writer.
bool Criado(const std::string& arquivo, std::FILE* f) {
  // The test file is closed at once; its writer reopens it later by name.
  if (f) return std::fclose(f) == 0;
  std::cerr << "fala: nao consegui criar " << arquivo << ": " << std::strerror(errno) << "\n";
  return false;
}

// The pipeline's text is Windows-1252, and the terminal gets UTF-8.
std::string ParaTerminal(std::string_view s) { return plataforma::Texto1252ParaUtf8(s); }

std::string Juntar(const std::vector<std::string>& partes, size_t de) {
  std::string r;
  // Words from index de are joined by single spaces and converted from the UTF-8 command line to
  // 1252: {"fala", "--sons", "bom", "dia"} with de = 2 gives "bom dia".
  for (size_t i = de; i < partes.size(); ++i) r += (i > de ? " " : "") + partes[i];
  return plataforma::Utf8Para1252(r);
}

// Each piece is printed on one line with its byte count.
void Imprimir(const diphone::Peca& p) {
  using T = diphone::Peca::Tipo;
  switch (p.tipo) {
    case T::Unidade: std::cout << "unidade " << p.nome << " " << p.bytes << "\n"; break;
    case T::Letra: std::cout << "letra " << p.nome << " " << p.bytes << "\n"; break;
    case T::Ruido: std::cout << "ruido " << p.bytes << "\n"; break;
    case T::Silencio: std::cout << "silencio " << p.bytes << "\n"; break;
    // Misses inside a replacement are only the search for it; the pieces
    // that were heard are printed on their own lines.
    case T::Falta:
      if (p.nivel == 0) std::cout << "falta " << p.nome << "\n";
      break;
  }
}

int Executar(const std::string& modo, const std::vector<std::string>& args) {
  // A null platform means it did not start, and the run ends with code 1.
  auto plataforma = plataforma::CriarPlataformaNenhuma();
  if (!plataforma) return 1;
  frontend::Modulos m(*plataforma);
  frontend::FrontEnd& fala = m.fala;
  fala.SpeechStart(0, "");
  if (modo == "--sons") {
    // Each sound is printed as "tipo valor" when the voice reports it.
    fala.observador = [](std::string_view tipo, std::string_view valor) {
      std::cout << tipo << " " << valor << "\n";
    };
    fala.SpeakText(Juntar(args, 2));
  } else if (modo == "--difones") {
    fala.difone().observador = Imprimir;
    // The argument is taken as a phonetic string, and each piece goes through Imprimir.
    fala.difone().DifSpeak(Juntar(args, 2), false);
  } else {
    // Only --wav reaches this branch. Its text starts at index 3 because args[2] is the output
    // file, and the loop waits until speech ends so the sound timeline is complete.
    fala.SpeakText(Juntar(args, 3));
    while (fala.IsSpeaking()) m.console.WaitMessage();
  }
  fala.SpeechFinish();
  return 0;
}

// The system voices of each kind, numbered as [SERVFALA] VOZ selects them.
int Vozes() {
  auto plataforma = plataforma::CriarPlataformaNenhuma();
  if (!plataforma) return 1;
  // Backends without a listar function are skipped.
  for (const voices::Registro& backend : voices::Backends()) {
    if (!backend.listar) continue;
    std::cout << "TIPOSAPI=" << int(backend.tipo) << ": " << backend.descricao << "\n";
    auto servico = plataforma::CriarServicoVozes(backend.servico, *plataforma);
    std::string porque;
    const std::vector<std::string> nomes = backend.listar(*servico, porque);
    // On failure, listar may fill porque with the reason; with no reason the line says no voice
    // was found.
    if (nomes.empty()) std::cout << "  indisponivel: " << (porque.empty() ? "nenhuma voz" : porque) << "\n";
    // Numbered from 1, the way VOZ counts.
    for (size_t i = 0; i < nomes.size(); ++i) std::cout << "  VOZ=" << i + 1 << " " << nomes[i] << "\n";
  }
  return 0;
}

}  // namespace

// The rules alone, from the diphone directory, so they can be written and
// checked before any unit database exists.
int Fonetica(const std::string& texto) {
  // The directory comes from [TRADUTOR] DIRDIFONES in the system INI, or by default from difones
  // under the data directory.
  std::string dir = plataforma::CaminhoLocal(plataforma::CaminhoDoIniDoSistema(
      "TRADUTOR", "DIRDIFONES", plataforma::DiretorioDeDados() + "/difones", 80));
  // Ensures file names can be appended straight to dir.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  diphone::RegrasLts regras;
  // Both files are required; if the rules fail to load, the exceptions are not read.
  if (!regras.LtsLoadRules(dir + "regras.rgr") || !regras.LtsLoadExceptions(dir + "portug.exc")) {
    std::cerr << "fala: nao consegui ler regras.rgr e portug.exc em " << dir << "\n";
    return 1;
  }
  std::cout << ParaTerminal(regras.LtsTranslate(texto)) << "\n";
  return 0;
}

void ImprimirLista(const engine::Lista& lista) {
  for (const std::string& l : lista) std::cout << ParaTerminal(l) << "\n";
}

struct Fatores {
  double duracao, tom;
};

// The glue's factors from [SERVFALA] VELOCIDADE and TOM, taken as kind 3 takes them.
Fatores FatoresDoMotor(const frontend::Configuracao& configuracao) {
  // NumeroInicial takes the leading number of each value, and VELOCIDADE is first converted by the
  // scale of the engine's backend kind.
  const int velocidade = voices::VelocidadeDoTipo(
      int(voices::TipoBackend::Motor),
      int(frontend::NumeroInicial(configuracao.GetConfigValue("SERVFALA", "VELOCIDADE"))));
  const int tom = int(frontend::NumeroInicial(configuracao.GetConfigValue("SERVFALA", "TOM")));
  return {voices::ColaMotor::FatorDuracao(velocidade), voices::ColaMotor::FatorTom(tom)};
}

// The engine's text stages on the configured language files, without the
// synthesizer. Messages of the prosody file go to standard error as they
// come; a file that fails ends with the engine's error text.
int Motor(const std::string& modo, const std::string& texto) {
  frontend::Configuracao configuracao;
  // The glue reads its keys through this lambda, from the same configuration the factors use
  // later.
  const voices::ConfigMotor cola = voices::LerConfigMotor(
      [&](std::string_view secao, std::string_view chave) { return configuracao.GetConfigValue(secao, chave); });
  // No wave player is given, since these modes only print text stages.
  engine::Tts motor(nullptr, [](std::string_view aviso) { std::cerr << ParaTerminal(aviso) << "\n"; });
  if (!motor.CarregarLinguagem(cola.arquivos)) {
    std::cerr << ParaTerminal(motor.TtsErrorText()) << "\n";
    return 1;
  }
  if (modo == "--motor-texto") {
    std::cout << ParaTerminal(motor.Preproc().PreprocessText(texto)) << "\n";
  } else if (modo == "--motor-tonica") {
    std::cout << engine::FindStressedVowel(texto) << "\n";
  } else if (modo == "--motor-excecao") {
    std::string palavra = engine::Maiusculas(texto);
    // The word, in capitals, is printed as it stands after the lookup; an empty word skips the
    // lookup.
    if (!palavra.empty()) motor.Excecoes().LookupException(palavra);
    std::cout << ParaTerminal(palavra) << "\n";
  } else {
    const Fatores f = FatoresDoMotor(configuracao);
    // All stages run with the INI's duration and pitch factors; --pho prints only the final lines.
    const engine::Etapas e = motor.PrepararFala(texto, f.duracao, f.tom);
    if (modo == "--pho") {
      ImprimirLista(e.linhas);
      return 0;
    }
    std::cout << "# texto\n" << ParaTerminal(e.texto) << "\n# fichas\n";
    ImprimirLista(e.fichas);
    std::cout << "# padroes\n";
    ImprimirLista(e.padroes);
    std::cout << "# fonemas\n";
    ImprimirLista(e.fonemas);
    std::cout << "# linhas\n";
    ImprimirLista(e.linhas);
  }
  return 0;
}

// The whole engine, synthesizer included: into a file, or played on the
// headless platform with one line per chunk.
int MotorFalando(const std::string& arquivo, const std::string& texto) {
  auto plataforma = plataforma::CriarPlataformaNenhuma();
  if (!plataforma) return 1;
  console::Console console(*plataforma);
  wave::WavePlayer wave(console);
  frontend::Configuracao configuracao;
  const voices::ConfigMotor config = voices::LerConfigMotor(
      [&](std::string_view secao, std::string_view chave) { return configuracao.GetConfigValue(secao, chave); });
  engine::Tts motor(&wave, [](std::string_view aviso) { std::cerr << ParaTerminal(aviso) << "\n"; });
  // Prints one line with the byte count of each chunk handed to the player.
  motor.observador = [](size_t bytes) { std::cout << "imagem " << bytes << "\n"; };
  motor.TtsSetOutputFile(arquivo);
  if (!motor.TtsInit(config.banco, config.arquivos)) {
    // Uses the diphone database's own reason when it did not load and gave one, otherwise the
    // engine's error text; if both are empty, a generic message names the database.
    const std::string& motivo = motor.mbrola().Carregada() || motor.mbrola().motivo.empty()
                                    ? motor.TtsErrorText()
                                    : motor.mbrola().motivo;
    std::cerr << "fala: " << ParaTerminal(motivo.empty() ? "a voz " + config.banco + " nao abriu" : motivo) << "\n";
    return 1;
  }
  const Fatores f = FatoresDoMotor(configuracao);
  motor.TtsSetFactors(f.duracao, f.tom);
  const bool falou = motor.TtsSpeak(texto);
  while (motor.TtsIsSpeaking()) console.WaitMessage();
  motor.TtsClose();
  // The exit code follows TtsSpeak's result, not the wait.
  return falou ? 0 : 1;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  // With no arguments, modo is empty, which is not a known mode, so the run shows usage and exits
  // with 2.
  std::string modo = args.size() > 1 ? args[1] : "";
  if (modo == "--help" || modo == "-h") {
    std::cout << kUso;
    return 0;
  }
  // With extra arguments, --vozes is not a known mode, so it falls through to usage.
  if (modo == "--vozes" && args.size() == 2) return Vozes();
  // The counts include the program name and the mode: --wav and --motor-wav need a file and text
  // (4), the rest need text (3). For example, "fala --wav out.wav" has 3 and gets usage.
  size_t minimo = modo == "--wav" || modo == "--motor-wav" ? 4 : 3;
  // --pho is handled by the engine path even without the --motor- prefix.
  const bool motor = modo.starts_with("--motor-") || modo == "--pho";
  bool conhecido = modo == "--fonetica" || modo == "--numero" || modo == "--sons" || modo == "--difones" ||
                   modo == "--wav" || modo == "--motor-texto" || modo == "--motor-tonica" ||
                   modo == "--motor-excecao" || modo == "--motor-etapas" || modo == "--pho" ||
                   modo == "--motor-wav" || modo == "--motor-sons";
  if (!conhecido || args.size() < minimo) {
    std::cerr << kUso;
    return 2;
  }
  if (modo == "--numero") {
    char* fim = nullptr;
    unsigned long long n = std::strtoull(args[2].c_str(), &fim, 10);
    // strtoull accepts a leading '-' and wraps it, so the sign is rejected explicitly. *fim
    // catches trailing characters ("12a" stops at 'a'), and the empty check catches "", where fim
    // lands on the nul at once.
    if (*fim != '\0' || args[2].empty() || args[2][0] == '-' || n > 0xFFFFFFFFull) {
      std::cerr << "fala: o numero deve ser um inteiro de 0 a 4294967295\n";
      return 2;
    }
    std::cout << ParaTerminal(diphone::Numeros::NumToWords(n)) << "\n";
    return 0;
  }
  if (modo == "--fonetica") return Fonetica(Juntar(args, 2));
  // Creates the output file up front, so an unwritable path fails before the pipeline starts.
  if (modo == "--wav" && !Criado(args[2], std::fopen(args[2].c_str(), "wb"))) return 1;
  if (motor) {
    try {
      if (modo == "--motor-wav") {
        // Opened the way the engine opens it.
        if (!Criado(args[2], plataforma::AbrirArquivo(args[2], "wb"))) return 1;
        return MotorFalando(args[2], Juntar(args, 3));
      }
      if (modo == "--motor-sons") {
        // Headless screen with no keys and no sound file, so MotorFalando's chunks show only as
        // "imagem" lines.
        setenv("TALVEN_TELA", "nenhuma", 1);
        unsetenv("TALVEN_TECLAS");
        unsetenv("TALVEN_SOM");
        return MotorFalando("", Juntar(args, 2));
      }
      return Motor(modo, Juntar(args, 2));
    } catch (const std::ios_base::failure& e) {
      std::cerr << "fala: " << e.what() << "\n";
      return 1;
    }
  }
  // The headless platform writes the whole sound timeline to TALVEN_SOM.
  setenv("TALVEN_TELA", "nenhuma", 1);
  unsetenv("TALVEN_TECLAS");
  unsetenv("TALVEN_TELA_FINAL");
  // Only --wav gets a timeline file; any inherited TALVEN_SOM is cleared for the other modes.
  if (modo == "--wav") setenv("TALVEN_SOM", args[2].c_str(), 1);
  else unsetenv("TALVEN_SOM");
  try {
    return Executar(modo, args);
  } catch (const plataforma::FimDoPrograma&) {
    std::cerr << "fala: a voz nao abriu; confira em TALVEN.INI [SINTETIZADOR] DIFONESn e [TRADUTOR] "
                 "DIRLETRAS e DIRDIFONES\n";
    return 1;
  }
}
