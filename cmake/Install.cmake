# Installation: the two shared libraries with their sonames, oxml and regsvr,
# the public headers under include/orvalex (the platform's own headers, named
# windows.h, objbase.h ..., in include/orvalex/platform, never flat in the
# include directory), the CMake package OrvalexXml, orvalexxml.pc and the
# documentation. Every installed path is relative to the prefix, so an
# installed tree works wherever it is moved.
# On Debian and its derivatives libraries go to the multiarch directory
# (lib/x86_64-linux-gnu ...) whatever the prefix, as Debian's own packages do.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVALEX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/orvalex)
set(ORVALEX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvalexXml)
set(ORVALEX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/orvalexxml)
# The component library's file name, by its soname.
set(ORVALEX_COMPONENT_FILE liborvalexxml.so.${PROJECT_VERSION_MAJOR})

# Versioned libraries, side by side in the build tree as after installation
# (oxml finds the component beside the platform library). The platform
# library exports its API only (the declarations of its headers).
set_target_properties(orvalexplatform orvalexxml PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set_target_properties(orvalexplatform PROPERTIES
  C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(orvalexplatform PRIVATE
  -Wl,--version-script=${PROJECT_SOURCE_DIR}/platform/exports.map)
set_property(TARGET orvalexplatform APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/exports.map)

# Run paths relative to the binary: the tools find the libraries in the
# prefix they are installed in, and the component finds the platform library
# beside itself.
file(RELATIVE_PATH ORVALEX_LIB_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(oxml regsvr PROPERTIES INSTALL_RPATH "$ORIGIN/${ORVALEX_LIB_FROM_BIN}")
set_target_properties(orvalexxml PROPERTIES INSTALL_RPATH "$ORIGIN")

# The identifiers of OrvalexXml.h (OrvalexXml_i.c) as a static library that
# clients link, as uuid.lib on Windows.
add_library(orvalexxml_i STATIC ${PROJECT_SOURCE_DIR}/include/OrvalexXml_i.c)
target_link_libraries(orvalexxml_i PRIVATE orvalexplatform)
set_target_properties(orvalexxml_i PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)

# OrvalexXml::OrvalexXml: what a client needs, the include directories, the
# identifiers and the platform library.
add_library(orvalex_client INTERFACE)
set_target_properties(orvalex_client PROPERTIES EXPORT_NAME OrvalexXml)
target_include_directories(orvalex_client INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${ORVALEX_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${ORVALEX_INSTALL_INCLUDEDIR}/platform>)
target_link_libraries(orvalex_client INTERFACE orvalexxml_i orvalexplatform)
add_library(OrvalexXml::OrvalexXml ALIAS orvalex_client)

install(TARGETS orvalexplatform orvalexxml_i orvalex_client oxml regsvr
  EXPORT OrvalexXmlTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT orvalexxml
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT orvalexxml
    NAMELINK_COMPONENT orvalexxml
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT orvalexxml)
# The component is loaded, never linked: no development link name.
install(TARGETS orvalexxml
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT orvalexxml NAMELINK_SKIP)

file(GLOB ORVALEX_PUBLIC_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/include/*.h ${PROJECT_SOURCE_DIR}/include/*.hpp
  ${PROJECT_SOURCE_DIR}/include/*.c)
install(FILES ${ORVALEX_PUBLIC_HEADERS}
  DESTINATION ${ORVALEX_INSTALL_INCLUDEDIR} COMPONENT orvalexxml)
file(GLOB ORVALEX_PLATFORM_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/include/*.h)
install(FILES ${ORVALEX_PLATFORM_HEADERS}
  DESTINATION ${ORVALEX_INSTALL_INCLUDEDIR}/platform COMPONENT orvalexxml)

# The CMake package: find_package(OrvalexXml 3) gives OrvalexXml::OrvalexXml
# and OrvalexXml::oxml, and OrvalexXml_COMPONENT_LIBRARY, the component's
# path (for regsvr).
install(EXPORT OrvalexXmlTargets NAMESPACE OrvalexXml::
  DESTINATION ${ORVALEX_INSTALL_CMAKEDIR} COMPONENT orvalexxml)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrvalexXmlConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OrvalexXmlConfig.cmake
  INSTALL_DESTINATION ${ORVALEX_INSTALL_CMAKEDIR} PATH_VARS CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrvalexXmlConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrvalexXmlConfig.cmake
  ${PROJECT_BINARY_DIR}/OrvalexXmlConfigVersion.cmake
  DESTINATION ${ORVALEX_INSTALL_CMAKEDIR} COMPONENT orvalexxml)

# pkg-config: the prefix is where the .pc file lies, not where it was built.
file(RELATIVE_PATH ORVALEX_PREFIX_FROM_PC /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ORVALEX_PREFIX_FROM_PC "${ORVALEX_PREFIX_FROM_PC}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/orvalexxml.pc.in ${PROJECT_BINARY_DIR}/orvalexxml.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orvalexxml.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT orvalexxml)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${ORVALEX_INSTALL_DOCDIR} COMPONENT orvalexxml)

# orvalex_install_man(PAGE): installs a manual page (oxml.1 ...) compressed,
# into the section its file name ends with.
function(orvalex_install_man page)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT orvalexxml)
endfunction()

# orvalex_install_bash_completion(FILE COMMAND): installs FILE as the bash
# completion of COMMAND, where bash-completion loads it on demand.
function(orvalex_install_bash_completion file command)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME ${command} COMPONENT orvalexxml)
endfunction()

orvalex_install_man(${PROJECT_SOURCE_DIR}/tools/oxml/oxml.1)
orvalex_install_bash_completion(${PROJECT_SOURCE_DIR}/tools/oxml/oxml.bash-completion oxml)
orvalex_install_man(${PROJECT_SOURCE_DIR}/tools/regsvr/regsvr.1)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
