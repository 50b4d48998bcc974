# The Debian package, made by scripts/package.sh (cpack in a build tree):
# one binary package per CPack component group. The group "orvalexxml" holds
# everything cmake/Install.cmake installs (component "orvalexxml") and the
# files Debian requires of a package (component "orvalexxml-debian"); another
# binary package is another group with its components.
set(ORVALEX_DEB_PREFIX /usr)
set(ORVALEX_DEB_COMPONENT ${ORVALEX_DEB_PREFIX}/${CMAKE_INSTALL_LIBDIR}/${ORVALEX_COMPONENT_FILE})
set(ORVALEX_DEB_REGISTRY_DIR /var/lib/orvalex)  # the platform's machine-wide registry
set(ORVALEX_DEB_DIR ${PROJECT_BINARY_DIR}/debian)
foreach(script postinst prerm postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${script}.in
    ${ORVALEX_DEB_DIR}/${script} @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/triggers ${ORVALEX_DEB_DIR}/triggers COPYONLY)
# Debian's changelog of a native package, compressed as policy asks.
execute_process(COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  OUTPUT_FILE ${ORVALEX_DEB_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${ORVALEX_DEB_DIR}/changelog.gz
  DESTINATION ${ORVALEX_INSTALL_DOCDIR} COMPONENT orvalexxml-debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orvalexxml
  COMPONENT orvalexxml-debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalexxml)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The OrvalexXml developers")
set(CPACK_PACKAGE_CONTACT "The OrvalexXml developers <maintainers@orvalexxml.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${ORVALEX_DEB_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL orvalexxml orvalexxml-debian)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_ORVALEXXML_GROUP orvalexxml)
set(CPACK_COMPONENT_ORVALEXXML-DEBIAN_GROUP orvalexxml)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_ORVALEXXML_PACKAGE_NAME orvalexxml)
set(CPACK_DEBIAN_ORVALEXXML_PACKAGE_SECTION libs)
# The long description's lines: CPack indents them by one space.
set(CPACK_DEBIAN_ORVALEXXML_DESCRIPTION
"in-process XML component (COM automation server)
OrvalexXml is an XML component that programs create by its ProgID: load a
document from a string or a file, walk and edit the tree, search and sort
it, keep binary data in node content (base64, deflated, AES-encrypted),
convert between code pages, post it over HTTP and write it back.
.
This package holds the component library, registered machine-wide when the
package is installed, its platform library, the oxml command-line tool,
regsvr, and the headers, CMake package and pkg-config file for C and C++
clients.")
set(CPACK_DEBIAN_ORVALEXXML_PACKAGE_CONTROL_EXTRA
  ${ORVALEX_DEB_DIR}/postinst ${ORVALEX_DEB_DIR}/prerm ${ORVALEX_DEB_DIR}/postrm
  ${ORVALEX_DEB_DIR}/triggers)

# python3-orvalex: the Python module, for the python3 it was built with,
# over the libraries of the orvalexxml package.
if(TARGET orvalex_python)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${ORVALEX_DEB_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-orvalex COMPONENT python3-orvalex EXCLUDE_FROM_ALL)
  list(APPEND CPACK_COMPONENTS_ALL python3-orvalex)
  set(CPACK_COMPONENT_PYTHON3-ORVALEX_GROUP python3-orvalex)
  set(CPACK_DEBIAN_PYTHON3-ORVALEX_PACKAGE_NAME python3-orvalex)
  set(CPACK_DEBIAN_PYTHON3-ORVALEX_PACKAGE_SECTION python)
  # The module links the platform library of the other package: dpkg-shlibdeps
  # finds it in the build tree, and that dependency is named here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
  string(REPLACE "." ";" python_version "${ORVALEX_PYTHON_VERSION}")
  list(GET python_version 0 python_major)
  list(GET python_version 1 python_minor)
  math(EXPR python_next "${python_minor} + 1")
  set(CPACK_DEBIAN_PYTHON3-ORVALEX_PACKAGE_DEPENDS
      "orvalexxml (= ${PROJECT_VERSION}), python3 (>= ${ORVALEX_PYTHON_VERSION}), python3 (<< ${python_major}.${python_next})")
  set(CPACK_DEBIAN_PYTHON3-ORVALEX_DESCRIPTION
"Python module of the OrvalexXml component
The module orvalex gives Python a node API over the OrvalexXml component
(load, walk, edit, search, sort, binary content, charsets, HTTP, XPath)
and late binding to every member through IDispatch, as Windows scripts
drive the component.")
endif()
include(CPack)
