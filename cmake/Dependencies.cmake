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
