# Runs the include-direction check over small trees: each case is one or more files, each with one
# include, and whether the check must let the tree pass. "fail:<text>" also asks the report to say
# <text>, so a tree is refused for the rule it breaks; a refusal names every file of its case.
#
#   cmake -DCHECK_SCRIPT=<CheckIncludeDirection.cmake> -DWORK_DIR=<scratch folder>
#         -DKESTROVA_QT_HEADERS=<Qt's include folder> -P this file

set(cases
    "src/core/a.cpp|platform/clock.h|pass"
    "src/core/widgets/a.cpp|core/theme/app_icons.h|pass"
    "src/core/a.cpp|shared/widgets/snack_bar.h|fail"
    "src/core/a.h|features/auth/bloc/auth_bloc.h|fail"
    "src/core/a.cpp|app/app_scope.h|fail"
    "src/platform/a.cpp|core/theme/app_theme.h|fail"
    "src/shared/a.cpp|core/providers/billing_config.h|pass"
    "src/shared/a.cpp|features/auth/data/auth_service.h|fail"
    "src/features/students/presentation/a.cpp|features/students/presentation/b.h|pass"
    "src/features/students/presentation/a.cpp|features/auth/bloc/auth_bloc.h|pass"
    "src/features/students/data/a.cpp|features/auth/data/auth_service.h|pass"
    "src/features/groups/presentation/a.cpp|features/schedule/domain/schedule_validator.h|pass"
    "src/features/students/presentation/a.cpp|features/auth/presentation/login_screen.h|fail"
    "src/features/students/a.cpp|features/auth/auth.h|fail"
    "src/features/students/bloc/a.h|app/app_scope.h|fail"
    "src/app/a.cpp|features/auth/presentation/login_screen.h|pass"
    "src/main.cpp|app/app_startup.h|pass"
    "tests/core/a_test.cpp|app/shell/app_shell.h|fail"
    "tests/app/a_test.cpp|features/auth/bloc/auth_bloc.h|pass"
    "tests/support/a.cpp|app/app_startup.h|pass"
    "src/core/a.cpp|<shared/widgets/snack_bar.h>|fail"
    "src/core/widgets/a.cpp|<QWidget>|pass"

    # The logic includes no widget header, by name or by module, in its sources or its tests.
    "src/core/a.cpp|<QWidget>|fail:no widget header"
    "src/platform/a.cpp|<QApplication>|fail:no widget header"
    "src/features/students/data/a.cpp|<QtWidgets/QLabel>|fail:no widget header"
    "src/shared/models/a.h|<QtCharts>|fail:no widget header"
    "src/features/payments/bloc/a.h|<QPrinter>|fail:no widget header"
    "tests/features/students/bloc/a_test.cpp|<QDialog>|fail:no widget header"
    "src/core/pdf/a.cpp|<QPdfWriter>|pass"
    "src/features/students/domain/a.h|<QAction>|pass"
    "tests/features/students/presentation/a_test.cpp|<QDialog>|pass"
    # ... and nothing of the UI folders, its own area's screens included.
    "src/features/students/bloc/a.cpp|features/students/presentation/b.h|fail:nothing of the screens"
    "src/features/students/data/a.h|features/students/presentation/widgets/b.h|fail:nothing of the screens"
    "src/features/expenses/a.cpp|features/expenses/presentation/b.h|fail:nothing of the screens"
    "src/core/providers/a.cpp|core/theme/theme_mode.h|fail:nothing of the screens"
    "src/core/pdf/a.cpp|core/widgets/b.h|fail:nothing of the screens"
    "tests/core/providers/a_test.cpp|core/routing/role_access.h|fail:nothing of the screens"
    "src/core/theme/a.cpp|core/providers/theme_mode.h|pass"

    # No loop between the areas' logic: two areas, and three in a ring.
    "src/features/groups/data/a.cpp|features/students/data/b.h|src/features/students/bloc/c.cpp|features/groups/domain/d.h|fail:leads back"
    "src/features/groups/data/a.cpp|features/students/data/b.h|src/features/students/data/c.cpp|features/payments/bloc/d.h|src/features/payments/domain/e.h|features/groups/data/f.h|fail:leads back"
    # A clean tree: the areas' logic in one direction, a screen reading back the other way (that
    # is no loop of the logic), widgets in screens, Qt Gui in the logic, and tests of the logic
    # reaching other areas' logic both ways.
    "src/features/groups/data/a.cpp|features/students/data/b.h|src/features/students/bloc/c.cpp|features/students/data/b.h|src/features/students/presentation/d.cpp|features/groups/bloc/e.h|src/features/students/presentation/f.cpp|<QWidget>|src/features/groups/domain/g.h|<QColor>|tests/features/students/data/h_test.cpp|features/groups/data/i.h|pass"
)

set(failures "")
foreach(entry ${cases})
    string(REPLACE "|" ";" fields "${entry}")
    list(POP_BACK fields expected)
    set(expected_text "")
    if(expected MATCHES "^fail:(.*)$")
        set(expected_text "${CMAKE_MATCH_1}")
        set(expected fail)
    endif()

    file(REMOVE_RECURSE "${WORK_DIR}")
    set(paths "")
    while(fields)
        list(POP_FRONT fields path target)
        if(NOT target MATCHES "^<")
            set(target "\"${target}\"")
        endif()
        file(APPEND "${WORK_DIR}/${path}" "#pragma once\n\n#include ${target}\n")
        list(APPEND paths "${path}")
    endwhile()
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DKESTROVA_SOURCE_ROOT=${WORK_DIR}"
                            "-DKESTROVA_QT_HEADERS=${KESTROVA_QT_HEADERS}" -P "${CHECK_SCRIPT}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE output)
    if(result EQUAL 0)
        set(actual pass)
    else()
        set(actual fail)
    endif()
    if(NOT actual STREQUAL expected)
        list(APPEND failures "${entry}: expected ${expected}, got ${actual} ${output}")
    elseif(actual STREQUAL "fail")
        string(REPLACE "\n" " " flat "${output}")
        string(FIND "${flat}" "${expected_text}" said)
        if(said LESS 0)
            list(APPEND failures "${entry}: the report does not say \"${expected_text}\": ${output}")
        endif()
        foreach(path ${paths})
            string(FIND "${flat}" "${path}" named)
            if(named LESS 0)
                list(APPEND failures "${entry}: the report does not name ${path}: ${output}")
            endif()
        endforeach()
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
    list(JOIN failures "\n  " report)
    message(FATAL_ERROR "The include-direction check judged wrongly:\n  ${report}")
endif()
