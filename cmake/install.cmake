# What `cmake --install` puts where, and the Debian package that CPack makes
# of it (cmake --build build --target package, or tools/package.sh).
include(GNUInstallDirs)

# The manual page as installed: the source's .TH line with the project's
# version in place of the bare program name, gzipped without a time stamp.
# The source page stays readable as it is (man ./doc/wordsnip.1). Its .TH
# line may follow the line that tells man to run tbl ('\" t).
set(wordsnip_man_source ${PROJECT_SOURCE_DIR}/doc/wordsnip.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wordsnip_man_source})
file(READ ${wordsnip_man_source} wordsnip_man)
string(REGEX REPLACE "^(('\\\\\" t\n)?)(\\.TH WORDSNIP 1 [0-9-]+) wordsnip "
       "\\1\\3 \"wordsnip ${PROJECT_VERSION}\" " wordsnip_man_versioned "${wordsnip_man}")
if(wordsnip_man_versioned STREQUAL wordsnip_man)
  message(FATAL_ERROR "doc/wordsnip.1 must begin with: .TH WORDSNIP 1 YYYY-MM-DD wordsnip \"User Commands\""
                      " (after a line '\\\" t when it has tables)")
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/doc/wordsnip.1 CONTENT "${wordsnip_man_versioned}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/wordsnip.1.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/doc/wordsnip.1 > ${CMAKE_BINARY_DIR}/doc/wordsnip.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/wordsnip.1 ${wordsnip_man_source}
  COMMENT "Compressing the manual page")
# The changelog's newest entry is the release being built.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog wordsnip_changelog_top LIMIT_COUNT 1)
if(NOT wordsnip_changelog_top MATCHES "^wordsnip \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry for ${PROJECT_VERSION} at its top")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(wordsnip_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/wordsnip.1.gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS wordsnip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/doc/wordsnip.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completions/wordsnip.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME wordsnip)
install(FILES completions/_wordsnip DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES packaging/copyright README.md ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES examples/WORDSNIP.DAT examples/bbs.cap examples/mail.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wordsnip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the wordsnip authors")
set(CPACK_PACKAGE_CONTACT "wordsnip authors <dev@wordsnip.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pull the messages that mention given names out of message captures")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "wordsnip cuts a captured bulletin-board, mail digest or newsgroup file into\n"
    "messages by the marker lines that its data file defines, looks in every\n"
    "message for a list of names as whole words and copies every message with a\n"
    "hit to a results file. It runs full-screen in a terminal, or headless and in\n"
    "batches from scripts, with JSON Lines summaries.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
