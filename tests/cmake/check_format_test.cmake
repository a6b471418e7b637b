# Runs the format check over small trees, each one file beside the checkout's .clang-format, and
# asks it to let the tree pass or to refuse it naming the file and the command that mends it.
#
#   cmake -DSOURCE_ROOT=<checkout> -DWORK_DIR=<scratch folder> -P this file

set(format_script "${SOURCE_ROOT}/cmake/CheckFormat.cmake")

# Each case: the file's text, and "pass" or "fail:<text the refusal must hold>".
set(count 0)
macro(add_case text outcome)
    set(case_${count}_text "${text}")
    set(case_${count}_outcome "${outcome}")
    math(EXPR count "${count} + 1")
endmacro()

add_case("int sum(int a, int b)\n{\n    return a + b;\n}\n" "pass")
add_case("int sum(int a,int b){return a+b;}\n" "fail:src/a.cpp")
add_case("int twice(int a)\n{\n  return 2 * a;\n}\n" "fail:bash scripts/format.sh")
add_case("#include <b.h>\n#include <a.h>\n" "fail:src/a.cpp")

set(failures "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    set(text "${case_${index}_text}")
    set(outcome "${case_${index}_outcome}")
    set(tree "${WORK_DIR}/case_${index}")
    file(REMOVE_RECURSE "${tree}")
    file(WRITE "${tree}/src/a.cpp" "${text}")
    configure_file("${SOURCE_ROOT}/.clang-format" "${tree}/.clang-format" COPYONLY)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DKESTROVA_SOURCE_ROOT=${tree}" -P "${format_script}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \t]*\n[ \t]*" " " flat "${output}")
    if(outcome STREQUAL "pass")
        if(NOT result EQUAL 0)
            list(APPEND failures "the format check refused a formatted file:\n${text}\n${output}")
        endif()
    else()
        string(REGEX REPLACE "^fail:" "" expected "${outcome}")
        if(result EQUAL 0)
            list(APPEND failures "the format check let pass a file the formatter would change:\n${text}")
        else()
            string(FIND "${flat}" "${expected}" at)
            if(at EQUAL -1)
                list(APPEND failures "the format check refused without saying \"${expected}\":\n${output}")
            endif()
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n\n" report)
    message(FATAL_ERROR "${report}")
endif()
