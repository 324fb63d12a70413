# Precompiled headers (HALVORA_PCH): the standard library's, the test framework's and Qt's headers
# that most batches of a target include are parsed once per target instead of once per batch.
#
# Off by default: a precompiled header holds the paths of the checkout it was made in, so the
# compiler cache could no longer hand one clone's objects to another. scripts/test switches it on
# for a new build folder whose compiler cache is empty, where there is nothing to share yet. The
# headers only come first: a build with them differs from one without only in its speed.

# What nearly every batch of the libraries and tests includes.
set(HALVORA_PCH_STANDARD <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <span> <sstream> <string>
    <string_view> <unordered_map> <utility> <vector>)
set(HALVORA_PCH_TESTS ${HALVORA_PCH_STANDARD} <gtest/gtest.h>)
# The window classes most files of the windows (and of their tests) use.
set(HALVORA_PCH_WIDGETS <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
    <QDoubleSpinBox> <QFile> <QFileDialog> <QFormLayout> <QGridLayout> <QHBoxLayout> <QImage> <QKeyEvent>
    <QLabel> <QLineEdit> <QListWidget> <QMenu> <QMessageBox> <QMouseEvent> <QPainter> <QPlainTextEdit>
    <QPushButton> <QRadioButton> <QScrollArea> <QScrollBar> <QSettings> <QSpinBox> <QString> <QTabWidget>
    <QTimer> <QToolButton> <QVBoxLayout> <QWidget>)

# Gives a target the precompiled headers listed after HEADERS, or the ones of
# the target named after REUSE_FROM, which must compile with the same options and definitions.
function(halvora_precompile target)
  if(NOT HALVORA_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 pch "" "REUSE_FROM" "HEADERS")
  if(pch_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${pch_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${pch_HEADERS})
    # Without the header files' times in it, the compiler cache can keep what its users compiled
    # (with the sloppiness scripts/test sets for such a build).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endif()
endfunction()
