# Outside libraries, all from Debian packages installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LCMS2 IMPORTED_TARGET lcms2)
pkg_check_modules(JBIG2DEC IMPORTED_TARGET jbig2dec)
