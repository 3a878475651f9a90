// File-name conventions for data written on Windows: "\" separators and
// names whose case differs from the file on disk.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <ios>
#include <string>
#include <string_view>

namespace plataforma {

// A read error in a data file that did open; it names the file, so whoever
// catches it can tell the user which one.
class ErroDeLeitura : public std::ios_base::failure {
 public:
  explicit ErroDeLeitura(const std::string& caminho)
      : std::ios_base::failure("erro de leitura em " + caminho), caminho_(caminho) {}
  const std::string& Caminho() const { return caminho_; }

 private:
  std::string caminho_;
};

// A file that closes itself when its owner lets it go.
struct FecharArquivo {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FecharArquivo>;

// Turns "\" into "/".
std::string CaminhoLocal(std::string_view caminho);

// The existing file for a path: the exact name if it exists, otherwise the
// first entry of its directory whose name matches without regard to case,
// otherwise the path as given.
std::string ResolverNome(std::string_view caminho);

// fopen of ResolverNome(CaminhoLocal(caminho)).
std::FILE* AbrirArquivo(std::string_view caminho, const char* modo);

bool ArquivoExiste(std::string_view caminho);

// The data installed with the program (recordings, rules, the unit database,
// the default TALVEN.INI), found from the program's own place, so that an
// installation unpacked anywhere finds its own; empty when the program runs
// from the build tree, which has no such directory.
std::string DiretorioInstalado();

// The program's own data: the installed directory, else the build's; the
// stand-in for the installation directory of defaults.
std::string DiretorioDeDados();

// A path that does not depend on a folder: from the root, or with a drive
// letter (written on Windows; kept as it is).
bool CaminhoAbsoluto(std::string_view caminho);

// The path `caminho` builds on the folder `pasta` of a configuration file;
// when nothing is there but something is on the program's own data `dados`,
// that one, so that a configuration copied without its data still works.
std::string NaPastaOuNosDados(const std::string& pasta, const std::string& dados,
                              const std::function<std::string(const std::string&)>& caminho);

// A file of the system directory (TALVEN.REG, say), else the installed
// default of that name when there is one; the system directory's path when
// neither exists.
std::string ArquivoDoSistema(std::string_view nome, const std::string& instalado = DiretorioInstalado());

}  // namespace plataforma
