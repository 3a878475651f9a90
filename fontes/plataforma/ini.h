// Private-profile (INI) reading with the semantics the configuration relies on:
// sections and keys without regard to case, first match wins, values trimmed
// and stripped of one pair of surrounding quotes, cut to the buffer size.
// Also the family's "@" marker and relative paths, which are read against
// the file's own folder so that a copied data folder works by itself.
#pragma once

#include <string>
#include <string_view>

#include "plataforma/arquivos.h"

namespace plataforma {

// The system directory stands where the Windows directory stood: $TALVEN_DIR,
// else ~/.config/talven. Returned with a trailing "/".
std::string DiretorioSistema();

// TALVEN.INI is read two ways. The speech settings go through the front
// end's GetConfigValue, which falls back from the system directory's copy to
// the start-up directory's and the installed one. The screen's keys and the
// recordings' directories are read from the system directory's copy alone:
// they were always asked of the profile functions by the bare file name,
// which names that copy, so a TALVEN.INI beside the game never changes them.
inline constexpr std::string_view kIniDoSistema = "TALVEN.INI";

// LerPerfil of the system directory's TALVEN.INI.
std::string LerIniDoSistema(std::string_view secao, std::string_view chave, std::string_view padrao,
                            size_t tamanho);

// LerCaminhoDoPerfil of the system directory's TALVEN.INI.
std::string CaminhoDoIniDoSistema(std::string_view secao, std::string_view chave, std::string_view padrao,
                                  size_t tamanho, const std::string& dados = DiretorioDeDados());

// The forms a number in the file may take: the screen's keys are decimal
// digits; the speech keys also take a sign, and "$" or "0x" before
// hexadecimal digits.
enum class Numeral { Decimal, ComSinalOuHexadecimal };

// The value's leading number, after blanks; 0 when there is none. Digits
// that would overflow are not taken. `completo` tells whether nothing but
// the number was there.
long NumeroInicial(std::string_view valor, bool* completo = nullptr,
                   Numeral forma = Numeral::ComSinalOuHexadecimal);

// The speech keys' flags: on when non-empty and the first character,
// upper-cased, is not "N".
bool FlagLigada(std::string_view valor);

// The screen's flags: on when the first character is "S" or "s".
bool FlagSim(std::string_view valor);

// GetPrivateProfileStringA: a bare file name (no "/") is looked up in the
// system directory. Missing file, section or key give the default. The value
// is cut to tamanho - 1 bytes.
std::string LerPerfil(std::string_view arquivo, std::string_view secao, std::string_view chave,
                      std::string_view padrao, size_t tamanho);

// The folder of the file LerPerfil reads for `arquivo`, absolute, without a
// trailing "/".
std::string PastaDoPerfil(std::string_view arquivo);

// A value read as LerPerfil does (empty default) with "@" expanded:
// at the start of the value, or before "/" or "\", it stands for [TALVEN]
// PGMTALVEN of the same file, or when that is empty or itself starts with
// "@", for the folder of the file. Each marker of the value as read is
// expanded once. Without PGMTALVEN, a value that names nothing in that folder
// but something in `dados` (the program's own data) is taken from there, so a
// lone copy of the program's TALVEN.INI keeps reaching the program's data.
std::string LerPerfilExpandido(std::string_view arquivo, std::string_view secao, std::string_view chave,
                               size_t tamanho, const std::string& dados = DiretorioDeDados());

// A path: the value expanded as above, and a relative one taken from the
// folder of the file. A missing key gives `padrao` as it is.
std::string LerCaminhoDoPerfil(std::string_view arquivo, std::string_view secao, std::string_view chave,
                               std::string_view padrao, size_t tamanho,
                               const std::string& dados = DiretorioDeDados());

}  // namespace plataforma
