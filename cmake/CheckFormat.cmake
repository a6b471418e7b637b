# Fails when clang-format, with the checkout's .clang-format, would change a source, test or
# benchmark file, naming each such file and the command that formats them.
#
#   cmake -DKESTROVA_SOURCE_ROOT=<checkout> [-DKESTROVA_CLANG_FORMAT=<program>] -P cmake/CheckFormat.cmake
#
# Without KESTROVA_CLANG_FORMAT the program is looked for as clang-format-14, then clang-format: the
# layout a formatter chooses moves between its versions, and the tree is kept in version 14's.

if(NOT KESTROVA_SOURCE_ROOT)
    message(FATAL_ERROR "Pass -DKESTROVA_SOURCE_ROOT=<the source checkout>")
endif()
get_filename_component(KESTROVA_SOURCE_ROOT "${KESTROVA_SOURCE_ROOT}" ABSOLUTE)

if(NOT KESTROVA_CLANG_FORMAT)
    find_program(KESTROVA_CLANG_FORMAT NAMES clang-format-14 clang-format)
endif()
if(NOT KESTROVA_CLANG_FORMAT)
    message(FATAL_ERROR "clang-format was not found; scripts/install_deps.sh installs it.")
endif()

set(files "")
foreach(top src tests benchmarks)
    file(GLOB_RECURSE found "${KESTROVA_SOURCE_ROOT}/${top}/*.h" "${KESTROVA_SOURCE_ROOT}/${top}/*.cpp")
    list(APPEND files ${found})
endforeach()
if(NOT files)
    return()
endif()

# One run for every file: starting the formatter per file costs more than formatting.
execute_process(COMMAND "${KESTROVA_CLANG_FORMAT}" --dry-run --Werror ${files}
    WORKING_DIRECTORY "${KESTROVA_SOURCE_ROOT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    return()
endif()

# Each change is told as "<file>:<line>:<column>: error: code should be clang-formatted"; one
# line per file is enough.
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" found "${output}")
set(unformatted "")
foreach(line ${found})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted$" "" file "${line}")
    file(RELATIVE_PATH relative "${KESTROVA_SOURCE_ROOT}" "${file}")
    list(APPEND unformatted "${relative}")
endforeach()
list(REMOVE_DUPLICATES unformatted)
if(NOT unformatted)
    # The formatter failed for another reason (a .clang-format it cannot read): pass its words on.
    message(FATAL_ERROR "${KESTROVA_CLANG_FORMAT} could not check the tree:\n${output}")
endif()
list(JOIN unformatted "\n  " listed)
message(FATAL_ERROR "clang-format would change these files:\n  ${listed}\n"
    "Format them with: bash scripts/format.sh")
