# Fails when a source or test file includes against the layer direction:
#   platform <- core <- shared <- features <- app
# A layer includes only itself and the layers to its left; a feature includes another feature
# only through that feature's data/, domain/ or bloc/ headers, never its screens. Tests are held to the
# layer they mirror (tests/core/... like src/core/...); tests/support and src/main.cpp are free.
#
#   cmake -DKESTROVA_SOURCE_ROOT=<checkout> -P cmake/CheckIncludeDirection.cmake

if(NOT KESTROVA_SOURCE_ROOT)
    message(FATAL_ERROR "Pass -DKESTROVA_SOURCE_ROOT=<the source checkout>")
endif()

set(layers platform core shared features app)

set(files "")
foreach(top src tests)
    foreach(layer ${layers})
        file(GLOB_RECURSE found
            "${KESTROVA_SOURCE_ROOT}/${top}/${layer}/*.h"
            "${KESTROVA_SOURCE_ROOT}/${top}/${layer}/*.cpp")
        list(APPEND files ${found})
    endforeach()
endforeach()

set(violations "")
foreach(file ${files})
    file(RELATIVE_PATH relative "${KESTROVA_SOURCE_ROOT}" "${file}")
    # src/features/students/data/x.cpp -> layer "features", feature "students"
    string(REPLACE "/" ";" parts "${relative}")
    list(GET parts 1 layer)
    list(FIND layers "${layer}" rank)
    set(feature "")
    list(LENGTH parts depth)
    if(layer STREQUAL "features" AND depth GREATER 3)
        list(GET parts 2 feature)
    endif()

    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" target "${line}")
        string(REPLACE "/" ";" target_parts "${target}")
        list(LENGTH target_parts target_depth)
        if(target_depth LESS 2)
            continue()
        endif()
        list(GET target_parts 0 target_layer)
        list(FIND layers "${target_layer}" target_rank)
        if(target_rank LESS 0)
            continue()
        endif()
        if(target_rank GREATER rank)
            list(APPEND violations "${relative}: ${layer} may not include ${target}")
        elseif(layer STREQUAL "features" AND target_layer STREQUAL "features")
            list(GET target_parts 1 target_feature)
            set(target_folder "")
            if(target_depth GREATER 3)
                list(GET target_parts 2 target_folder)
            endif()
            # The domain folder holds the types and pure rules the data headers speak in.
            if(NOT target_feature STREQUAL feature AND NOT target_folder MATCHES "^(data|bloc|domain)$")
                list(APPEND violations
                    "${relative}: a feature includes another only through its data, domain or bloc headers, not ${target}")
            endif()
        endif()
    endforeach()
endforeach()

list(LENGTH files checked)
if(violations)
    list(JOIN violations "\n  " report)
    message(FATAL_ERROR
        "Includes against the direction platform <- core <- shared <- features <- app:\n  ${report}")
endif()
message(STATUS "Include direction holds in ${checked} files")
