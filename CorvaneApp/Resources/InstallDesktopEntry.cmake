# Installs the launcher entry with Exec naming the installed program by its full path, so
# the menu starts it whatever PATH holds: ~/.local/bin is on it only from the next login,
# and never for root. Run by `cmake --install`, so the prefix is the one it was given; a
# DESTDIR stages the file without changing what Exec names.
#   ENTRY: the entry with @CORVANE_EXEC@ for the program; BINDIR, DATADIR: as GNUInstallDirs.
cmake_path(APPEND CMAKE_INSTALL_PREFIX "${BINDIR}" "corvane" OUTPUT_VARIABLE program)
# A path of only these characters stands as it is; another is quoted as the desktop entry
# format asks: a backslash, a double quote, a backquote and a dollar sign escaped within the
# quotes, then every backslash doubled as in any string value, and a percent sign doubled.
if(program MATCHES "^[A-Za-z0-9/._+@:,=-]+$")
  set(CORVANE_EXEC "${program}")
else()
  string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\\\`" quoted "${quoted}")
  string(REPLACE "$" "\\\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(CORVANE_EXEC "\"${quoted}\"")
endif()
cmake_path(APPEND CMAKE_INSTALL_PREFIX "${DATADIR}" "applications" "corvane.desktop" OUTPUT_VARIABLE entry)
set(installed "$ENV{DESTDIR}${entry}")
message(STATUS "Installing: ${installed}")
configure_file("${ENTRY}" "${installed}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
