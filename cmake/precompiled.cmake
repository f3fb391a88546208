# Precompiled headers for the widget code: the app module and the ui tests parse the heavy Qt
# Widgets, QCoro and JSON headers once per target instead of once per file. Measured under the
# sanitizer flags, this saves a third to two fifths of a view's or ui test's compile time; the
# core, server and unit files include too little for a header of this size to pay for its loading,
# so they go without. A header that does not fit a file's flags is read as text, so these only
# ever change the build's speed.
option(TENVALO_PCH "Precompile the heavy Qt Widgets, QCoro and JSON headers" ON)

set(tenvalo_pch_widgets
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>
  <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString> <QTimer> <QUrl>
  <QCoro/QCoroTask> <nlohmann/json.hpp>
  <QDialog> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QScrollArea> <QToolButton>
  <QVBoxLayout> <QWidget>)

# The file AUTOMOC adds to a target holds only small generated code: loading the header would
# cost it more than it saves.
function(tenvalo_skip_precompiled_moc target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Precompiles the widget headers for `target`; with `test`, QTest as well.
function(tenvalo_precompile target)
  if(NOT TENVALO_PCH)
    return()
  endif()
  set(headers ${tenvalo_pch_widgets})
  if("test" IN_LIST ARGN)
    list(APPEND headers <QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  tenvalo_skip_precompiled_moc(${target})
endfunction()

# Uses the headers `source` precompiled. Both must be built with the same code model: a static
# library and an executable are, a shared library is not.
function(tenvalo_reuse_precompiled target source)
  if(TENVALO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${source})
    tenvalo_skip_precompiled_moc(${target})
  endif()
endfunction()
