// Path conventions: "\" as separator and case-blind file names.
#include "plataforma/arquivos.h"

#include <strings.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "plataforma/ini.h"

namespace plataforma {

namespace fs = std::filesystem;

std::string CaminhoLocal(std::string_view caminho) {
  std::string r(caminho);
  for (char& c : r)
    if (c == '\\') c = '/';
  return r;
}

// Only the last component is matched without regard to case; the directories above it must be
// spelled as on disk. An error from the existence test or from reading the directory ends the
// search, and the path comes back as given.
std::string ResolverNome(std::string_view caminho) {
  std::string exato(caminho);
  std::error_code erro;
  if (exato.empty() || fs::exists(exato, erro)) return exato;
  fs::path p(exato);
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::string nome = p.filename().string();
  for (fs::directory_iterator it(dir, erro), fim; !erro && it != fim; it.increment(erro)) {
    std::string candidato = it->path().filename().string();
    if (strcasecmp(candidato.c_str(), nome.c_str()) == 0)
      return p.has_parent_path() ? (dir / candidato).string() : candidato;
  }
  return exato;
}

std::FILE* AbrirArquivo(std::string_view caminho, const char* modo) {
  std::string nome = ResolverNome(CaminhoLocal(caminho));
  std::error_code erro;
  // Empty names and directories give null before fopen. A name found nowhere is opened as written,
  // so a write mode creates it with the given spelling.
  if (nome.empty() || fs::is_directory(nome, erro)) return nullptr;
  return std::fopen(nome.c_str(), modo);
}

bool ArquivoExiste(std::string_view caminho) {
  std::error_code erro;
  return fs::is_regular_file(ResolverNome(CaminhoLocal(caminho)), erro);
}

std::string DiretorioInstalado() {
  // Worked out once per process and cached, through the Linux link to the running program; any
  // failure caches the empty string.
  static const std::string instalado = [] {
    std::error_code erro;
    const fs::path programa = fs::read_symlink("/proc/self/exe", erro);
    if (erro) return std::string();
    // lexically_normal folds the "." and ".." of the relative MIRTALAN_INSTALADOS into a plain
    // path.
    const fs::path dir = (programa.parent_path() / MIRTALAN_INSTALADOS).lexically_normal();
    return fs::is_directory(dir, erro) ? dir.string() : std::string();
  }();
  return instalado;
}

std::string DiretorioDeDados() {
  const std::string instalado = DiretorioInstalado();
  return instalado.empty() ? MIRTALAN_DADOS : instalado;
}

bool CaminhoAbsoluto(std::string_view caminho) {
  if (!caminho.empty() && (caminho[0] == '/' || caminho[0] == '\\')) return true;
  // A letter followed by a colon, as in "C:" of a path written on Windows, also counts.
  return caminho.size() >= 2 && std::isalpha(static_cast<unsigned char>(caminho[0])) && caminho[1] == ':';
}

std::string NaPastaOuNosDados(const std::string& pasta, const std::string& dados,
                              const std::function<std::string(const std::string&)>& caminho) {
  std::string daPasta = caminho(pasta);
  std::error_code erro;
  // The folder's path is the answer when there are no separate data, when the two are the same, or
  // when something exists there. The data's path is used only when it exists, so a path missing
  // from both names the configuration's folder.
  if (dados.empty() || dados == pasta || fs::exists(ResolverNome(CaminhoLocal(daPasta)), erro)) return daPasta;
  std::string dosDados = caminho(dados);
  return fs::exists(ResolverNome(CaminhoLocal(dosDados)), erro) ? dosDados : daPasta;
}

std::string ArquivoDoSistema(std::string_view nome, const std::string& instalado) {
  const std::string doSistema = DiretorioSistema() + std::string(nome);
  if (ArquivoExiste(doSistema) || instalado.empty()) return doSistema;
  const std::string padrao = instalado + "/" + std::string(nome);
  return ArquivoExiste(padrao) ? padrao : doSistema;
}

}  // namespace plataforma
