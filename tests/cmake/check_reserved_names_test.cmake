# Runs the reserved-name check over small trees, each one file, and asks it to let the tree pass or
# to refuse it naming the file and the name.
#
#   cmake -DSOURCE_ROOT=<checkout> -DWORK_DIR=<scratch folder> -P this file

set(names_script "${SOURCE_ROOT}/cmake/CheckReservedNames.cmake")

# Each case: the check, the file's text, and "pass" or "fail:<text the refusal must hold>".
# Kept one variable per case, as a list would split a text at its semicolons.
set(count 0)
macro(add_case check text outcome)
    set(case_${count}_check "${check}")
    set(case_${count}_text "${text}")
    set(case_${count}_outcome "${outcome}")
    math(EXPR count "${count} + 1")
endmacro()

add_case(names "class _Hidden {\n};\n" "fail:src/a.cpp: _Hidden")
add_case(names "struct Row__Cells {\n};\n" "fail:Row__Cells")
add_case(names "#define __KESTROVA_H\n" "fail:__KESTROVA_H")
add_case(names "namespace {\nusing _Map = int;\n}\n" "fail:_Map")
add_case(names "#ifdef _WIN32\nclass Hidden;\n#endif\nlong v = __cplusplus;\nint m_Count_ = 0;\n" "pass")

set(failures "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    set(check "${case_${index}_check}")
    set(text "${case_${index}_text}")
    set(outcome "${case_${index}_outcome}")
    set(tree "${WORK_DIR}/case_${index}")
    file(REMOVE_RECURSE "${tree}")
    file(WRITE "${tree}/src/a.cpp" "${text}")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DKESTROVA_SOURCE_ROOT=${tree}" -P "${names_script}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \t]*\n[ \t]*" " " flat "${output}")
    if(outcome STREQUAL "pass")
        if(NOT result EQUAL 0)
            list(APPEND failures "${check} refused a tree it must let pass:\n${text}\n${output}")
        endif()
    else()
        string(REGEX REPLACE "^fail:" "" expected "${outcome}")
        if(result EQUAL 0)
            list(APPEND failures "${check} let pass a tree it must refuse:\n${text}")
        else()
            string(FIND "${flat}" "${expected}" at)
            if(at EQUAL -1)
                list(APPEND failures "${check} refused without saying \"${expected}\":\n${output}")
            endif()
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n\n" report)
    message(FATAL_ERROR "${report}")
endif()
