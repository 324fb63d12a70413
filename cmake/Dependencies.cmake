# Outside libraries, all from Debian packages installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LCMS2 IMPORTED_TARGET lcms2)
pkg_check_modules(JBIG2DEC IMPORTED_TARGET jbig2dec)
# Picture codecs behind the dib module. giflib ships no pkg-config file on Debian.
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# Whole-buffer inflating, for scanned pages read straight to 1 bit (dib_png_onebit).
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(GIF_LIBRARY gif REQUIRED)
# Scanning (optional: without it the scan buttons stay disabled).
pkg_check_modules(SANE IMPORTED_TARGET sane-backends)
# The Word reader: compound files and metafile pictures.
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)
pkg_check_modules(LIBWMF REQUIRED IMPORTED_TARGET libwmf)
# XMP metadata packets: a changed property is written into the file's own packet.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)


# Libraries the core opens when first needed instead of linking them (platform/lazy_library.h):
# their headers only, and a check that the library found has the run-time name the code opens.
function(halvora_lazy_library_at name includes libraries soname)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  foreach(lib IN LISTS libraries)
    if(lib MATCHES "\\.so(\\.|$)")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${lib} OUTPUT_VARIABLE dump ERROR_QUIET)
      if(NOT dump MATCHES "SONAME +${soname}\n")
        message(FATAL_ERROR "${lib} is not ${soname}: change its name in the code that opens it")
      endif()
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No shared library for ${name}")
endfunction()
function(halvora_lazy_library name pkg soname)
  halvora_lazy_library_at(${name} "${${pkg}_INCLUDE_DIRS}" "${${pkg}_LINK_LIBRARIES}" ${soname})
endfunction()
halvora_lazy_library(halvora_libxml2_headers LIBXML2 libxml2.so.2)
halvora_lazy_library(halvora_libtiff_headers LIBTIFF libtiff.so.6)
halvora_lazy_library(halvora_nettle_headers NETTLE libnettle.so.8)
# Installed fonts are matched only for text of a font that the document does not embed.
halvora_lazy_library(halvora_fontconfig_headers FONTCONFIG libfontconfig.so.1)
# The picture codecs that a text or drawing export of a plain page never calls.
halvora_lazy_library(halvora_libjpeg_headers LIBJPEG libjpeg.so.62)
halvora_lazy_library(halvora_openjp2_headers OPENJP2 libopenjp2.so.7)
halvora_lazy_library_at(halvora_gif_headers "${GIF_INCLUDE_DIR}" "${GIF_LIBRARY}" libgif.so.7)
if(JBIG2DEC_FOUND)
  halvora_lazy_library(halvora_jbig2dec_headers JBIG2DEC libjbig2dec.so.0)
endif()
# The Word reader's metafile player; it loads libjpeg and the X11 client libraries in turn.
halvora_lazy_library(halvora_libwmf_headers LIBWMF libwmf-0.2.so.7)
# The Word reader's compound files; it loads GLib, GIO, libxml2 and ICU in turn.
halvora_lazy_library(halvora_libgsf_headers GSF libgsf-1.so.114)
if(LCMS2_FOUND)
  halvora_lazy_library(halvora_lcms2_headers LCMS2 liblcms2.so.2)
endif()
if(SANE_FOUND)
  halvora_lazy_library(halvora_sane_headers SANE libsane.so.1)
endif()
