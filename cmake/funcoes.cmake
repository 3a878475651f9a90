# The two ways the project declares what it builds: its libraries, and the
# data its generators make at build time.

# declarar_biblioteca(<nome> [SHARED] RAIZ <pasta> <fonte>...)
# A library, static unless SHARED. Its headers are named from RAIZ
# ("tradutor/engine/tts.h" from fontes/) inside the library and in everything
# that links it.
function(declarar_biblioteca nome)
  cmake_parse_arguments(PARSE_ARGV 1 B "SHARED" "RAIZ" "")
  if(NOT B_RAIZ)
    message(FATAL_ERROR "declarar_biblioteca(${nome}): falta RAIZ")
  endif()
  set(tipo STATIC)
  if(B_SHARED)
    set(tipo SHARED)
  endif()
  add_library(${nome} ${tipo} ${B_UNPARSED_ARGUMENTS})
  target_include_directories(${nome} PUBLIC ${B_RAIZ})
endfunction()

# dados_gerados(<alvo> GERADOR <alvo executavel ou programa> [ARGUMENTOS <arg>...]
#               [ENTRADAS <arquivo>...] SAIDAS <arquivo ou padrao>...)
# Data made at build time by running GERADOR with ARGUMENTOS. ENTRADAS are
# the files it reads (the generator's own file counts as one); SAIDAS the
# files it writes under the build's dados/, or glob patterns where their
# names are the generator's business (one recording per message). Every
# build checks, in gerar.cmake, the listing written after the last run, and
# runs the generator again exactly when the command or an input changed or an
# output is missing or was changed, so a deleted file comes back and an
# untouched tree does no work.
#
# With MIRTALAN_DADOS_PRONTOS, what a generator target would write is copied
# from that folder instead (the same sources give the same bytes), and the
# copies follow the files there.
set(MIRTALAN_DADOS_PRONTOS "" CACHE PATH
    "dados/ of another build of the same sources, copied instead of generating the data again")

function(dados_gerados alvo)
  cmake_parse_arguments(PARSE_ARGV 1 G "" "GERADOR" "ARGUMENTOS;ENTRADAS;SAIDAS")
  if(NOT G_GERADOR OR NOT G_SAIDAS)
    message(FATAL_ERROR "dados_gerados(${alvo}): faltam GERADOR ou SAIDAS")
  endif()
  set(programa ${G_GERADOR})
  set(prontos "")
  if(TARGET ${G_GERADOR})
    set(programa $<TARGET_FILE:${G_GERADOR}>)
    set(prontos ${MIRTALAN_DADOS_PRONTOS})
  endif()
  # What to run and what to compare is written to a file at generation time
  # (so target paths are known), which keeps the lists away from the shell.
  set(regra ${CMAKE_CURRENT_BINARY_DIR}/${alvo}.regra.cmake)
  set(conteudo "")
  foreach(lista IN ITEMS ARGUMENTOS ENTRADAS SAIDAS)
    string(APPEND conteudo "set(${lista} [==[${G_${lista}}]==])\n")
  endforeach()
  string(APPEND conteudo "set(PROGRAMA [==[${programa}]==])\n"
                         "set(LISTA [==[${CMAKE_CURRENT_BINARY_DIR}/${alvo}.lista]==])\n"
                         "set(PRONTOS [==[${prontos}]==])\n"
                         "set(DADOS [==[${PROJECT_BINARY_DIR}/dados]==])\n"
                         "set(ALVO [==[${alvo}]==])\n")
  file(GENERATE OUTPUT ${regra} CONTENT "${conteudo}")
  add_custom_target(${alvo} ALL
    COMMAND ${CMAKE_COMMAND} -DREGRA=${regra} -P ${PROJECT_SOURCE_DIR}/cmake/gerar.cmake
    VERBATIM)
  if(TARGET ${G_GERADOR} AND NOT prontos)
    add_dependencies(${alvo} ${G_GERADOR})
  endif()
endfunction()
