# Fails when a source or test file includes against the layer direction:
#   platform <- core <- shared <- features <- app
# A layer includes only itself and the layers to its left; a feature includes another feature
# only through that feature's data/, domain/ or bloc/ headers, never its screens. Tests are held to the
# layer they mirror (tests/core/... like src/core/...); tests/support and src/main.cpp are free.
#
# The logic (the folders of kestrova_logic, cmake/LibraryOf.cmake) never sees a screen: a file of
# it includes no widget header (Qt Widgets, Charts, Print Support, Svg Widgets) and nothing of the
# UI folders, its own area's presentation/ included. And the areas' logic has no loop: when one
# area's data, domain or bloc includes another's, the other's never leads back.
#
#   cmake -DKESTROVA_SOURCE_ROOT=<checkout> [-DKESTROVA_QT_HEADERS=<Qt's include folder>]
#         -P cmake/CheckIncludeDirection.cmake
#
# Without KESTROVA_QT_HEADERS a widget header is only known by its module (<QtWidgets/QLabel>);
# with it, by name too (<QLabel>). The test run passes it.

if(NOT KESTROVA_SOURCE_ROOT)
    message(FATAL_ERROR "Pass -DKESTROVA_SOURCE_ROOT=<the source checkout>")
endif()
get_filename_component(KESTROVA_SOURCE_ROOT "${KESTROVA_SOURCE_ROOT}" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/LibraryOf.cmake")

set(layers platform core shared features app)
set(widget_modules QtWidgets QtCharts QtPrintSupport QtSvgWidgets QtOpenGLWidgets)
set(widget_headers "")
if(KESTROVA_QT_HEADERS)
    foreach(module ${widget_modules})
        # The class headers (<QLabel>): a few of the lower-case ones (<qaction.h>) forward to Qt Gui.
        file(GLOB found LIST_DIRECTORIES false RELATIVE "${KESTROVA_QT_HEADERS}/${module}"
            "${KESTROVA_QT_HEADERS}/${module}/Q*")
        list(APPEND widget_headers ${found})
    endforeach()
endif()
list(JOIN widget_modules "|" widget_module_pattern)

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
set(areas "")
foreach(file ${files})
    file(RELATIVE_PATH relative "${KESTROVA_SOURCE_ROOT}" "${file}")
    # src/features/students/data/x.cpp -> layer "features", feature "students"
    string(REPLACE "/" ";" parts "${relative}")
    list(GET parts 0 top)
    list(GET parts 1 layer)
    list(FIND layers "${layer}" rank)
    set(feature "")
    list(LENGTH parts depth)
    if(layer STREQUAL "features" AND depth GREATER 3)
        list(GET parts 2 feature)
    endif()
    string(REGEX REPLACE "^(src|tests)/" "" below_top "${relative}")
    kestrova_library_of("${below_top}" library)

    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" target "${line}")
        if(library STREQUAL "logic")
            list(FIND widget_headers "${target}" widget)
            if(target MATCHES "^(${widget_module_pattern})(/|$)" OR widget GREATER -1)
                list(APPEND violations "${relative}: the logic includes no widget header, not ${target}")
                continue()
            endif()
        endif()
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
        kestrova_library_of("${target}" target_library)
        if(target_rank GREATER rank)
            list(APPEND violations "${relative}: ${layer} may not include ${target}")
        elseif(library STREQUAL "logic" AND target_library STREQUAL "ui")
            list(APPEND violations "${relative}: the logic includes nothing of the screens, not ${target}")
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
            elseif(top STREQUAL "src" AND library STREQUAL "logic" AND NOT target_feature STREQUAL feature
                   AND NOT feature STREQUAL "")
                # One edge of the graph of the areas' logic, with the first file that makes it.
                if(NOT DEFINED "edge_${feature}_${target_feature}")
                    set("edge_${feature}_${target_feature}" "${relative}")
                    list(APPEND "uses_${feature}" "${target_feature}")
                    list(APPEND areas "${feature}")
                endif()
            endif()
        endif()
    endforeach()
endforeach()

# An edge lies on a loop when the area it leads to leads back.
list(REMOVE_DUPLICATES areas)
foreach(area ${areas})
    foreach(used ${uses_${area}})
        set(reached "${used}")
        set(frontier "${used}")
        while(frontier)
            list(POP_FRONT frontier next)
            foreach(further ${uses_${next}})
                list(FIND reached "${further}" seen)
                if(seen LESS 0)
                    list(APPEND reached "${further}")
                    list(APPEND frontier "${further}")
                endif()
            endforeach()
        endwhile()
        list(FIND reached "${area}" back)
        if(back GREATER -1)
            list(APPEND violations
                "${edge_${area}_${used}}: the logic of ${area} includes ${used}'s, whose logic leads back to ${area}'s")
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
