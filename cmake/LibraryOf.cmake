# Which of the two libraries a file belongs to, by its folder. kestrova_logic holds platform, core
# but for its UI folders, shared models and data, and every area's data/, domain/ and bloc/ (and
# the files at an area's root); it never sees a widget. kestrova_ui holds the rest: core's theme,
# widgets and routing, shared widgets, every area's presentation/ and the app. Tests follow the
# folder they mirror (tests/features/students/data like src/features/students/data).
#
# kestrova_library_of(<path below src/ or tests/> <variable>) sets the variable to "logic", "ui"
# or "" for a file of neither (src/main.cpp, tests/support, tests/dev_server).

set(KESTROVA_UI_FOLDERS "^(app|core/(theme|widgets|routing)|shared/widgets|features/[^/]+/presentation)(/|$)")
set(KESTROVA_LOGIC_FOLDERS "^(platform/|core/|shared/(models|data)/|features/[^/]+/((data|domain|bloc)/|[^/]+$))")
set(KESTROVA_LAYER_FOLDERS "^(app|core|shared|features)/")

function(kestrova_library_of path variable)
    if(path MATCHES "${KESTROVA_UI_FOLDERS}")
        set(${variable} ui PARENT_SCOPE)
    elseif(path MATCHES "${KESTROVA_LOGIC_FOLDERS}")
        set(${variable} logic PARENT_SCOPE)
    elseif(path MATCHES "${KESTROVA_LAYER_FOLDERS}")
        # Another folder of an area (tests/features/students/add_student) holds screens.
        set(${variable} ui PARENT_SCOPE)
    else()
        set(${variable} "" PARENT_SCOPE)
    endif()
endfunction()
