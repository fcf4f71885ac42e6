# The include rule, run as a test: cmake -DROOT=<source tree> -DLAYERS=<layers file> -P this.
#   engine/ includes only engine/ headers; the engine's libraries stack engine -> engine/ui ->
#   engine/draw -> engine/sdl, and each includes only its own headers and those below it (the
#   UI builds on the engine, the draw list on both, the SDL backend on all three; never the
#   reverse);
#   a game folder (orvane/...) includes its own headers, engine/ headers and those of the
#   folders it builds on, directly or through others; every game header and source lies in
#   one of the folders the layers file lists;
#   nothing under engine/ or orvane/ includes app/, tests/ or bench/;
#   engine/internal/ is the engine's own: nothing under orvane/ or app/ includes it;
#   engine/base/ includes only engine/base/ (the small types every subsystem builds on).
# The layers file has one line per game folder: "orvane/game|orvane/data,orvane/fx,orvane/ui".
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${LAYERS} lines)
set(folders)
foreach(line IN LISTS lines)
  string(FIND "${line}" "|" bar)
  string(SUBSTRING "${line}" 0 ${bar} folder)
  math(EXPR rest "${bar} + 1")
  string(SUBSTRING "${line}" ${rest} -1 deps)
  string(REPLACE "," ";" deps "${deps}")
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(deps_${id} ${deps})
  list(APPEND folders ${folder})
endforeach()

# Every folder a folder may include: itself and what it builds on, transitively.
foreach(folder IN LISTS folders)
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(allowed ${folder})
  set(queue ${deps_${id}})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST allowed)
      list(APPEND allowed ${next})
      string(MAKE_C_IDENTIFIER "${next}" next_id)
      list(APPEND queue ${deps_${next_id}})
    endif()
  endwhile()
  set(allowed_${id} ${allowed})
endforeach()

set(violations 0)
function(report text)
  message("${text}")
  math(EXPR n "${violations} + 1")
  set(violations ${n} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/orvane/*.h ${ROOT}/orvane/*.cpp
     ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
list(SORT files)
foreach(file IN LISTS files)
  get_filename_component(dir ${file} DIRECTORY)
  string(MAKE_C_IDENTIFIER "${dir}" id)
  if(file MATCHES "^orvane/" AND NOT dir IN_LIST folders)
    report("${file} lies in no library folder of orvane/CMakeLists.txt")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    if(NOT included MATCHES "^(engine|orvane|app|tests|bench)/")
      continue()  # not a path from the project root
    endif()
    get_filename_component(included_dir ${included} DIRECTORY)
    if(file MATCHES "^engine/")
      if(NOT included MATCHES "^engine/")
        report("${file} includes ${included}: the engine includes only engine/ headers")
      elseif(file MATCHES "^engine/base/" AND NOT included MATCHES "^engine/base/")
        report("${file} includes ${included}: engine/base includes only engine/base")
      elseif(included MATCHES "^engine/ui/" AND NOT file MATCHES "^engine/(ui|draw|sdl)/")
        report("${file} includes ${included}: only engine/ui, engine/draw and engine/sdl build on the engine's UI")
      elseif(included MATCHES "^engine/draw/" AND NOT file MATCHES "^engine/(draw|sdl)/")
        report("${file} includes ${included}: only engine/draw and engine/sdl build on the draw list's builder")
      elseif(included MATCHES "^engine/sdl/" AND NOT file MATCHES "^engine/sdl/")
        report("${file} includes ${included}: only engine/sdl sees the SDL backend")
      endif()
    elseif(included MATCHES "^engine/internal/")
      report("${file} includes ${included}: engine/internal is the engine's own; its subsystem folders are its surface")
    elseif(file MATCHES "^app/")
      # the executable may include any other header
    elseif(included MATCHES "^(app|tests|bench)/")
      report("${file} includes ${included}: the game does not include app/, tests/ or bench/")
    elseif(included MATCHES "^orvane/" AND NOT included_dir IN_LIST allowed_${id})
      report("${file} includes ${included}: ${dir} does not build on ${included_dir}")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "include check: ${violations} violations")
endif()
message("include check: no violations in ${ROOT}")
