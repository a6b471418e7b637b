# Precompiled headers: the Qt, QCoro and standard headers that most files of a target include are
# parsed once for the target instead of once per file (README, development notes). A build with
# -DKESTROVA_PRECOMPILED_HEADERS=OFF (or -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON) compiles without
# them, which shows a file that relies on one for an include it forgot.
option(KESTROVA_PRECOMPILED_HEADERS "Compile the two libraries with precompiled headers" ON)
if(NOT KESTROVA_PRECOMPILED_HEADERS)
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# What the logic's files include most; no widget header, the logic never sees one.
set(KESTROVA_LOGIC_PCH
    <QString> <QStringList> <QList> <QHash> <QObject> <QPointer> <QDateTime>
    <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument> <QCoroTask>
    <optional> <memory> <functional> <algorithm> <variant> <stdexcept>)

# The screens' files add the widgets, layouts and painting they nearly all use.
set(KESTROVA_UI_PCH ${KESTROVA_LOGIC_PCH}
    <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QPushButton> <QToolButton> <QFrame>
    <QScrollArea> <QDialog> <QLineEdit> <QComboBox> <QColor> <QPainter> <QEvent>)

# kestrova_precompile_headers(<target> <header>...): precompiles the headers for the target. With
# ccache the target's files are also preprocessed with -fpch-preprocess, so that ccache sees the
# precompiled header and keeps caching them; other targets keep their compile lines (and their
# cached results).
function(kestrova_precompile_headers target)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    if(CCACHE_PROGRAM AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
endfunction()
