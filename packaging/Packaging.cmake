# Debian packages, one per install component:
#   libtrx7150-dll1      runtime: the shared library
#   libtrx7150-dll-dev   development: header, development link, pkg-config
#                        file, CMake package, the integrator's example
#   trx7150-workstation  applications: the workstation, the simulator and
#                        trx7150-tool with desktop entry, icon, manual pages,
#                        the tool's bash completion and the simulator's
#                        service unit (not enabled)
#   python3-trx7150      python: the Python package trx7150 (pure Python,
#                        loads libtrx7150-dll1 with ctypes)
#   trx7150-bridge       bridge: trx7150-bridge (where libmosquitto was found)
#                        with its manual page, service unit (not enabled) and
#                        an example configuration
# Made from a finished build with: cpack --config <build>/CPackConfig.cmake

set(CPACK_GENERATOR DEB)
# cpack installs through the "preinstall" target; without this it would
# first bring the whole tree up to date again (every test, benchmark and
# fuzzer). So cpack, the package target and "make install" expect a finished
# build, as cmake --install does.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME trx7150-workstation)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane TRX7150 workstation developers <trx7150@korvane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# Install into the staging folder with DESTDIR, so that install-time code
# (the service unit) sees the real prefix /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_COMPONENTS_ALL runtime development applications python)
if(TARGET trx7150-bridge)
  list(APPEND CPACK_COMPONENTS_ALL bridge)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Dependencies on system libraries (Qt 5, dxflib, libstdc++)
# come from dpkg-shlibdeps; the project's own library is resolved from the
# build tree and named through the component dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libtrx7150-dll1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtrx7150-dll-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)

set(CPACK_DEBIAN_APPLICATIONS_PACKAGE_NAME trx7150-workstation)
set(CPACK_DEBIAN_APPLICATIONS_PACKAGE_SECTION electronics)
# The job history's database driver is a Qt plugin, loaded at run time, so
# dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_APPLICATIONS_PACKAGE_DEPENDS "libqt5sql5-sqlite")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-trx7150)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
# The library comes through the component dependency below; ctypes loads it
# by its SONAME, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any")

set(CPACK_DEBIAN_BRIDGE_PACKAGE_NAME trx7150-bridge)
set(CPACK_DEBIAN_BRIDGE_PACKAGE_SECTION net)

# Descriptions: the first line is the package's synopsis. (No semicolons:
# they would split the text into a list.)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "client library for TRX7150 motion controllers
libTRX7150-Dll keeps one TCP connection per TRX7150 three-axis motion
controller and turns each call of its plain C interface into one fixed-size
request and reply.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "client library for TRX7150 motion controllers - development files
The C header trx7150dll.h, the pkg-config module trx7150dll, the CMake
package TRX7150Dll (imported target TRX7150Dll::TRX7150Dll) and a short
example program in C.")
set(CPACK_DEBIAN_APPLICATIONS_DESCRIPTION "workstation, simulator and tool for TRX7150 motion controllers
Korvane-Controller-Bench connects controllers, shows them live, jogs and homes
axes, edits, compiles and runs motion programs and turns DXF drawings into
programs. trx7150-sim simulates a controller. A systemd unit for it is
installed but not enabled. trx7150-tool compiles programs, converts
drawings and drives controllers (status, jog, move, stop, home, outputs,
parameters, program download and run) on the command line.")

set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python interface to TRX7150 motion controllers
The package trx7150 drives TRX7150 three-axis motion controllers from Python
through libTRX7150-Dll: a Controller class with a method per library call,
the status, parameter and version records as dataclasses, result codes as
exceptions, downloads with a progress callback that can cancel. Usable from
several threads. python3 -m trx7150 status HOST:PORT prints a controller's
status.")

set(CPACK_DEBIAN_BRIDGE_DESCRIPTION "TRX7150 controllers' status published to an MQTT broker
trx7150-bridge reads the status of TRX7150 motion controllers through
libTRX7150-Dll and publishes it to an MQTT broker (retained topics per
controller: status as JSON, link up or down, job events), with TLS and a
password file. Read-only: it subscribes to nothing and never moves a
machine. A systemd unit is installed but not enabled.")

include(CPack)

cpack_add_component(runtime DISPLAY_NAME "TRX7150-Dll runtime library")
cpack_add_component(development DISPLAY_NAME "TRX7150-Dll development files" DEPENDS runtime)
cpack_add_component(applications DISPLAY_NAME "TRX7150 workstation, simulator and tool" DEPENDS runtime)
cpack_add_component(python DISPLAY_NAME "TRX7150 Python package" DEPENDS runtime)
if(TARGET trx7150-bridge)
  cpack_add_component(bridge DISPLAY_NAME "TRX7150 MQTT bridge" DEPENDS runtime)
endif()
