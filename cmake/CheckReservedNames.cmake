# Fails when a source, test or benchmark file declares a name the language keeps for the compiler and
# its library: one that begins with an underscore and a capital letter, or holds two underscores in a
# row. Using such a name (_WIN32, __cplusplus) is fine; declaring one (a class, a struct, an enum, an
# alias, a namespace or a macro) is not.
#
#   cmake -DKESTROVA_SOURCE_ROOT=<checkout> -P cmake/CheckReservedNames.cmake

if(NOT KESTROVA_SOURCE_ROOT)
    message(FATAL_ERROR "Pass -DKESTROVA_SOURCE_ROOT=<the source checkout>")
endif()
get_filename_component(KESTROVA_SOURCE_ROOT "${KESTROVA_SOURCE_ROOT}" ABSOLUTE)

set(files "")
foreach(top src tests benchmarks)
    file(GLOB_RECURSE found "${KESTROVA_SOURCE_ROOT}/${top}/*.h" "${KESTROVA_SOURCE_ROOT}/${top}/*.cpp")
    list(APPEND files ${found})
endforeach()

set(reserved "(_[A-Z]|[A-Za-z0-9_]*__)[A-Za-z0-9_]*")
set(declaration "(^|[^A-Za-z0-9_])(class|struct|union|enum|enum class|using|namespace|#define|# *define)[ \t]+${reserved}")
set(violations "")
foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "${declaration}")
    foreach(line ${lines})
        string(REGEX MATCH "${declaration}" found "${line}")
        string(REGEX REPLACE "^.*[ \t]" "" name "${found}")
        file(RELATIVE_PATH relative "${KESTROVA_SOURCE_ROOT}" "${file}")
        list(APPEND violations "${relative}: ${name}")
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " listed)
    message(FATAL_ERROR "Names kept for the compiler and its library are declared here:\n  ${listed}\n"
        "Give each a name of the program's own style (no leading underscore and capital, no double underscore).")
endif()
