# Source lists by layer. Files are picked up by folder so that adding a file needs no edit here:
# - everything under src/ is the headless core, except
# - src/render/ (QtGui), GUI folders and files ending in "FUnit.cpp" or "_gui.cpp" (Qt Widgets),
# - src/app/main.cpp, src/app/window_main.cpp and src/app/scan_main.cpp (the programs' entries).
file(GLOB_RECURSE HALVORA_ALL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)

set(HALVORA_GUI_PATTERN "/src/(render|edit/tools)/|FUnit\\.cpp$|_gui\\.cpp$|/gui/")
set(HALVORA_CORE_SOURCES ${HALVORA_ALL_SOURCES})
list(FILTER HALVORA_CORE_SOURCES EXCLUDE REGEX "${HALVORA_GUI_PATTERN}|/src/app/(window_|scan_)?main\\.cpp$")

# The annotation readers' installation at start-up: a program links its object file itself, since
# an archive member that no call reaches would not be linked and the opening would read no
# annotations. It is compiled once, not into each of the seventy programs.
set(HALVORA_STARTUP_HOOKS ${PROJECT_SOURCE_DIR}/src/annotations/annotation_readers_install.cpp)
list(REMOVE_ITEM HALVORA_CORE_SOURCES ${HALVORA_STARTUP_HOOKS})
add_library(halvora_startup_hooks OBJECT ${HALVORA_STARTUP_HOOKS})

add_library(halvora_core STATIC ${HALVORA_CORE_SOURCES})
# A program that opens no PDF file sets HALVORA_NO_PDF_OPENING on itself and leaves the hook out,
# since the hook links the whole reader and every library it uses.
target_link_libraries(halvora_core INTERFACE
  "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:HALVORA_NO_PDF_OPENING>>>:$<TARGET_OBJECTS:halvora_startup_hooks>>")
target_include_directories(halvora_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
# The vectoriser, the DXF file writer it saves with and the installed-font matcher are compiled
# file by file: a program of the vectoriser alone links them without the batches of the page
# exports and the platform services beside them, and so starts without the font, colour and
# crypto libraries those use.
file(GLOB HALVORA_ALONE_SOURCES ${PROJECT_SOURCE_DIR}/src/export/vector*.cpp ${PROJECT_SOURCE_DIR}/src/export/dxf_file.cpp
     ${PROJECT_SOURCE_DIR}/src/platform/font_match.cpp)
set_source_files_properties(${HALVORA_ALONE_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
if(HALVORA_UNITY_BUILD)
  halvora_unity_groups(halvora_core LIBRARY)
endif()
halvora_precompile(halvora_core HEADERS ${HALVORA_PCH_STANDARD})
target_link_libraries(halvora_core PUBLIC ZLIB::ZLIB halvora_nettle_headers PkgConfig::FREETYPE halvora_fontconfig_headers)
if(TARGET halvora_lcms2_headers)
  target_link_libraries(halvora_core PUBLIC halvora_lcms2_headers)
endif()
target_link_libraries(halvora_core PUBLIC halvora_libjpeg_headers PkgConfig::LIBPNG PkgConfig::LIBDEFLATE halvora_libtiff_headers
  halvora_openjp2_headers)
target_link_libraries(halvora_core PRIVATE halvora_gif_headers)
target_link_libraries(halvora_core PRIVATE halvora_libgsf_headers halvora_libwmf_headers halvora_libxml2_headers ${CMAKE_DL_LIBS})
if(TARGET halvora_jbig2dec_headers)
  target_link_libraries(halvora_core PUBLIC halvora_jbig2dec_headers)
endif()
if(TARGET PkgConfig::SANE)
  target_link_libraries(halvora_core PUBLIC halvora_sane_headers)
  target_compile_definitions(halvora_core PUBLIC HALVORA_HAVE_SANE=1)
endif()
# The hook compiles with the core's own usage requirements; it cannot link the core, whose users
# it is linked into.
target_include_directories(halvora_startup_hooks PRIVATE $<TARGET_PROPERTY:halvora_core,INCLUDE_DIRECTORIES>)
target_compile_definitions(halvora_startup_hooks PRIVATE $<TARGET_PROPERTY:halvora_core,COMPILE_DEFINITIONS>)


# The page painter: QtGui only, on top of the core.
file(GLOB_RECURSE HALVORA_RENDER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/render/*.cpp)
if(HALVORA_RENDER_SOURCES)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_library(halvora_render STATIC ${HALVORA_RENDER_SOURCES})
  # The installed families are listed through fontconfig, which the window system loads anyway.
  target_link_libraries(halvora_render PUBLIC halvora_core Qt6::Gui PkgConfig::FONTCONFIG)
  if(HALVORA_UNITY_BUILD)
    halvora_unity_groups(halvora_render LIBRARY)
  endif()
endif()

# The windows: Qt Widgets, above the core and the page painter.
file(GLOB_RECURSE HALVORA_GUI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/gui/*.cpp
  ${PROJECT_SOURCE_DIR}/src/edit/tools/*.cpp)
if(HALVORA_GUI_SOURCES)
  find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
  add_library(halvora_gui STATIC ${HALVORA_GUI_SOURCES})
  target_link_libraries(halvora_gui PUBLIC halvora_render Qt6::Widgets Qt6::PrintSupport)
  set_target_properties(halvora_gui PROPERTIES AUTOMOC ON)
  if(HALVORA_UNITY_BUILD)
    halvora_unity_groups(halvora_gui LIBRARY)
  endif()
  halvora_precompile(halvora_gui HEADERS ${HALVORA_PCH_STANDARD} ${HALVORA_PCH_WIDGETS})
  # The About box names the version; only its own file sees it, so a new version rebuilds one file.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/gui/status_panels.cpp PROPERTIES COMPILE_DEFINITIONS
                              HALVORA_VERSION="${PROJECT_VERSION}")
  if(HALVORA_WEB_CAPTURE)
    # "Insert web site as picture...": only the capture's own file knows of Qt WebEngine.
    find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
    target_link_libraries(halvora_gui PUBLIC Qt6::WebEngineWidgets)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/src/gui/web_capture.cpp PROPERTIES COMPILE_DEFINITIONS
                                HALVORA_WEB_CAPTURE=1)
  endif()
endif()

# The programs: `halvora` runs every command-line form on the core alone and hands a run that
# shows a window or prints over to `halvora_window` beside it, so that no conversion loads the
# window libraries. `halvora` is linked at a fixed address: its start relocates nothing.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
  add_executable(halvora_window ${PROJECT_SOURCE_DIR}/src/app/window_main.cpp)
  target_link_libraries(halvora_window PRIVATE halvora_core halvora_gui)
  add_executable(halvora ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(halvora PRIVATE halvora_core)
  target_link_options(halvora PRIVATE -no-pie)
  add_dependencies(halvora halvora_window)
  # The scanning helper: the windows scan through it, so that a cancelled or stuck scan ends this
  # process and never the program (platform/scanner_child.h).
  if(TARGET PkgConfig::SANE)
    add_executable(halvora_scan ${PROJECT_SOURCE_DIR}/src/app/scan_main.cpp)
    target_link_libraries(halvora_scan PRIVATE halvora_core)
    set_target_properties(halvora_scan PROPERTIES HALVORA_NO_PDF_OPENING ON)
    add_dependencies(halvora_window halvora_scan)
  endif()
endif()
