// The engine API: initialisation, the text stages and the streaming of the
// synthesizer's samples to the wave player or a file.
#include "tradutor/engine/tts.h"

#include <cstring>
#include <ios>
#include <utility>

#include "plataforma/arquivos.h"
#include "tradutor/engine/arquivo.h"
#include "tradutor/engine/minireg.h"
#include "tradutor/wave/wave.h"

namespace engine {
namespace {

std::string OuPadrao(const std::string& valor, std::string_view padrao) {
  return valor.empty() ? std::string(padrao) : valor;
}

// A file that opened but could not be read fails its step like a missing
// one, so the engine does not start and says which step failed.
template <typename Carregar>
bool Carregou(Carregar carregar) {
  try {
    return carregar();
  } catch (const std::ios_base::failure&) {
    return false;
  }
}

}  // namespace

// The wave player's writer leaves the block alignment at 1, right only for
// its own 8-bit mono images; ours are 16-bit.
void BuildWaveHeader(uint8_t* destino, int32_t taxa, int32_t bits, int32_t canais, int32_t tamanhoDados) {
  wave::WavBuildHeader(destino, tamanhoDados, taxa, bits, canais);
  const auto alinhamento = static_cast<uint16_t>(bits / 8 * canais);
  destino[32] = static_cast<uint8_t>(alinhamento);
  destino[33] = static_cast<uint8_t>(alinhamento >> 8);
}

Tts::Tts(wave::WavePlayer* wave, std::function<void(std::string_view)> aviso) : wave_(wave) {
  prosodia_.aviso = std::move(aviso);
}

Tts::~Tts() {
  if (mbrola_.Carregada()) mbrola_.close_MBR();
}

bool Tts::CarregarLinguagem(const ArquivosDoMotor& a) {
  portug_.FreeRules();
  prosodia_.FreeDiphoneList();
  if (!Carregou([&] {
        return portug_.LoadDictionaries(OuPadrao(a.regras, "portug.nrl"), OuPadrao(a.excecoes, "portug.exc"));
      })) {
    erro_ = "Erro na base de dados de portugu\xEAs";
    return false;
  }
  if (!Carregou([&] { return preproc_.LoadAbbreviations(OuPadrao(a.abreviaturas, "portug.abr")); })) {
    erro_ = "Erro no arquivo de abreviaturas";
    return false;
  }
  if (!Carregou([&] {
        return prosodia_.LoadProsody(OuPadrao(a.prosodia, "portug.pro")) &&
               prosodia_.LoadDiphoneList(OuPadrao(a.difones, "portug.dfn"));
      })) {
    erro_ = "Erro no arquivo de pros\xF3" "dia";
    return false;
  }
  return true;
}

bool Tts::TtsInit(std::string banco, const ArquivosDoMotor& arquivos) {
  // A second initialisation starts from a closed engine.
  if (mbrola_.Carregada()) mbrola_.close_MBR();
  saida_.reset();
  modoArquivo_ = false;
  if (!mbrola_.LoadMbrola()) return false;
  if (banco.empty()) banco = "br4";
  // A registered name stands for the database's path; anything else is a path.
  ChaveRaiz raiz = ChaveRaiz::HKEY_LOCAL_MACHINE;
  RegReadPath(raiz, "SOFTWARE\\TCTS\\Mbrola\\databases\\" + banco + "\\", banco);
  if (banco.empty()) banco = plataforma::DiretorioDeDados() + "/motor/br4";
  banco = plataforma::ResolverNome(plataforma::CaminhoLocal(banco));
  if (mbrola_.init_MBR(banco.data()) < 0) {
    mbrola_.UnloadMbrola();
    return false;
  }
  mbrola_.setNoError_MBR(1);
  if (!CarregarLinguagem(arquivos)) return false;
  if (arquivoSaida_.empty()) return true;
  saida_.reset(plataforma::AbrirArquivo(arquivoSaida_, "wb"));
  if (!saida_) return false;
  std::array<uint8_t, wave::kTamanhoCabecalho> cabecalho{};
  BuildWaveHeader(cabecalho.data(), kTaxa, 16, 1, 0);
  if (std::fwrite(cabecalho.data(), 1, cabecalho.size(), saida_.get()) != cabecalho.size() ||
      std::fflush(saida_.get()) != 0) {
    erro_ = "Arquivo de sa\xED" "da n\xE3o pode ser criado";
    saida_.reset();
    return false;
  }
  modoArquivo_ = true;
  return true;
}

Etapas Tts::PrepararFala(std::string_view texto, double fatorDuracao, double fatorTom) {
  Etapas e;
  e.texto = preproc_.PreprocessText(texto);
  e.fichas = prosodia_.TokenizePhrase(e.texto);
  e.padroes = prosodia_.AssignPatterns(e.fichas, true);
  e.fonemas = portug_.TranscribePhrase(e.padroes);
  e.linhas = prosodia_.BuildPhonemeLines(e.fonemas, fatorDuracao, fatorTom);
  return e;
}

// Hands the first `bytes` of the image's samples to the wave player, which
// copies them before it returns.
void Tts::Tocar(size_t bytes) {
  BuildWaveHeader(imagem_.data(), kTaxa, 16, 1, static_cast<int32_t>(bytes));
  if (observador) observador(bytes);
  wave_->WavPlayMemory(imagem_.data(), wave::kTamanhoCabecalho + bytes);
}

// One read of the synthesizer into the staging buffer. A negative answer to
// a line's first read is a fault the engine absorbs; to a later read it ends
// the line.
bool Tts::Ler(size_t& bytes, bool primeira, bool& resultado) {
  const int n = mbrola_.read_MBR(amostras_.data(), static_cast<int>(kAmostras));
  if (n < 0 && primeira && mbrola_.lastError_MBR() != 0) {
    mbrola_.reset_MBR();
    resultado = false;
  }
  bytes = n > 0 ? 2 * static_cast<size_t>(std::min(n, static_cast<int>(kAmostras))) : 0;
  return bytes > 0;
}

bool Tts::TtsSpeak(std::string_view texto) {
  bool resultado = true;
  if (Aparar(texto).empty()) return true;
  if (!mbrola_.Carregada() || (!modoArquivo_ && !wave_)) return false;
  Lista linhas = PrepararFala(texto, fatorDuracao_, fatorTom_).linhas;

  // The engine's 16-bit audio plays at its own rate and unshortened.
  wave::FlagsDoEscopo proprias(wave_, false, false);
  mbrola_.reset_MBR();
  size_t guardados = 0;  // bytes of samples waiting in the image
  uint8_t* const dados = imagem_.data() + wave::kTamanhoCabecalho;
  for (size_t i = 0; i < linhas.size(); ++i) {
    const bool ultima = i + 1 == linhas.size();
    if (linhas[i].empty() && !ultima) continue;
    std::string linha = linhas[i] + "\r\n";
    mbrola_.write_MBR(linha.data());
    if (mbrola_.lastError_MBR() != 0) {
      mbrola_.reset_MBR();
      resultado = false;
    }
    if (ultima) mbrola_.flush_MBR();
    size_t bytes = 0;
    for (bool primeira = true; Ler(bytes, primeira, resultado); primeira = false) {
      if (modoArquivo_) {
        if (std::fwrite(amostras_.data(), 1, bytes, saida_.get()) != bytes) resultado = false;
        continue;
      }
      if (guardados + bytes >= kTrecho && guardados > 0) {
        Tocar(guardados);
        guardados = 0;
      }
      std::memcpy(dados + guardados, amostras_.data(), bytes);
      guardados += bytes;
    }
  }
  // Each text reaches the file whole, and a full disk is told now.
  if (modoArquivo_ && std::fflush(saida_.get()) != 0) resultado = false;
  if (!modoArquivo_ && guardados > 0) {
    if (guardados < kMinimo) {
      std::memset(dados + guardados, 0, kMinimo - guardados);
      guardados = kMinimo;
    }
    Tocar(guardados);
  }
  return resultado;
}

bool Tts::TtsIsSpeaking() { return !modoArquivo_ && wave_ && wave_->WavIsPlaying(); }

void Tts::TtsStop() {
  if (!modoArquivo_ && wave_) wave_->WavStop();
}

void Tts::TtsClose() {
  if (saida_) {
    // The header learns the data length only now.
    saida_.reset();
    if (plataforma::Arquivo f{plataforma::AbrirArquivo(arquivoSaida_, "r+b")}) {
      std::fseek(f.get(), 0, SEEK_END);
      const long tamanho = std::ftell(f.get());
      std::array<uint8_t, wave::kTamanhoCabecalho> cabecalho{};
      BuildWaveHeader(cabecalho.data(), kTaxa, 16, 1, static_cast<int32_t>(tamanho - 44));
      std::fseek(f.get(), 0, SEEK_SET);
      std::fwrite(cabecalho.data(), 1, cabecalho.size(), f.get());
    }
  }
  portug_.FreeRules();
  prosodia_.FreeDiphoneList();
  if (mbrola_.Carregada()) mbrola_.close_MBR();
  mbrola_.UnloadMbrola();
}

}  // namespace engine
