# The release package: Quelvo.exe, the sample lang.ini, the sample text tables
# of every language in lang/<language>/lang.ini and the user's guide, one ZIP
# per width. The stand-ins and tests stay out.
install(TARGETS Quelvo RUNTIME DESTINATION .)
# The guide with Windows line ends, for the oldest Notepad too.
configure_file(${PROJECT_SOURCE_DIR}/docs/UserGuide.txt ${CMAKE_BINARY_DIR}/package/UserGuide.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_SOURCE_DIR}/app/lang.ini ${CMAKE_BINARY_DIR}/package/UserGuide.txt
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/lang.ini DESTINATION lang/en)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/lang/ DESTINATION lang)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QUELVO_PACKAGE_WIDTH win32)
else()
  set(QUELVO_PACKAGE_WIDTH win64)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${QUELVO_PACKAGE_WIDTH})
# Users get no use of the symbol table, and the program is smaller without it.
set(CPACK_STRIP_FILES ON)
# The Explorer unpacks into a folder named after the ZIP; a top folder inside would nest a second.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
