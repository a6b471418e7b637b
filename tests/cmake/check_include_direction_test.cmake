# Runs the include-direction check over one-file trees: each case is a file, one include in it and
# whether the check must let it pass.
#
#   cmake -DCHECK_SCRIPT=<CheckIncludeDirection.cmake> -DWORK_DIR=<scratch folder> -P this file

set(cases
    "src/core/a.cpp|platform/clock.h|pass"
    "src/core/a.cpp|core/theme/app_icons.h|pass"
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
    "src/core/a.cpp|<QWidget>|pass"
)

set(failures "")
foreach(entry ${cases})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 path)
    list(GET fields 1 target)
    list(GET fields 2 expected)
    if(NOT target MATCHES "^<")
        set(target "\"${target}\"")
    endif()

    file(REMOVE_RECURSE "${WORK_DIR}")
    file(WRITE "${WORK_DIR}/${path}" "#pragma once\n\n#include ${target}\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DKESTROVA_SOURCE_ROOT=${WORK_DIR}" -P "${CHECK_SCRIPT}"
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE output)
    if(result EQUAL 0)
        set(actual pass)
    else()
        set(actual fail)
    endif()
    if(NOT actual STREQUAL expected)
        list(APPEND failures "${path} including ${target}: expected ${expected}, got ${actual} ${output}")
    elseif(actual STREQUAL "fail" AND NOT output MATCHES "${path}")
        list(APPEND failures "${path} including ${target}: the report does not name the file: ${output}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
    list(JOIN failures "\n  " report)
    message(FATAL_ERROR "The include-direction check judged wrongly:\n  ${report}")
endif()
