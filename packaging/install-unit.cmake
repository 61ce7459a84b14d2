# Runs at install time (install(CODE) in packaging/CMakeLists.txt): writes a
# service unit (the template's name without ".in") with the binary folder of the prefix actually
# installed to (cmake --install --prefix, or /usr inside a package) and
# installs it. bindir and unitdir are relative to the prefix or absolute.
function(trx_install_unit template work_root bindir unitdir)
  if(NOT IS_ABSOLUTE "${bindir}")
    set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
  endif()
  if(NOT IS_ABSOLUTE "${unitdir}")
    set(unitdir "${CMAKE_INSTALL_PREFIX}/${unitdir}")
  endif()
  set(TRX_UNIT_BINDIR "${bindir}")
  get_filename_component(unit "${template}" NAME)
  string(REGEX REPLACE "\\.in$" "" unit "${unit}")
  # One work folder per destination, so that two installs at once cannot mix.
  string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
  configure_file("${template}" "${work_root}/${key}/${unit}" @ONLY)
  file(INSTALL DESTINATION "${unitdir}" TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES "${work_root}/${key}/${unit}")
endfunction()
