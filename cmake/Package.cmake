# What a release holds: Quelvo.exe, the sample lang.ini, the sample text
# tables of every language in lang/<language>/lang.ini and the user's guide.
# scripts/common.sh stages these rules' output (stripped), signs it when given
# a certificate, and makes the ZIP and the Windows Installer package of each
# width from the one staged copy. The stand-ins and tests stay out.
install(TARGETS Quelvo RUNTIME DESTINATION .)
# The guide with Windows line ends, for the oldest Notepad too.
configure_file(${PROJECT_SOURCE_DIR}/docs/UserGuide.txt ${CMAKE_BINARY_DIR}/package/UserGuide.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_SOURCE_DIR}/app/lang.ini ${CMAKE_BINARY_DIR}/package/UserGuide.txt
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/lang.ini DESTINATION lang/en)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/lang/ DESTINATION lang)

# The installer package's product name and publisher, for wixl.
configure_file(${PROJECT_SOURCE_DIR}/msi/QuelvoProduct.wxi.in
               ${CMAKE_BINARY_DIR}/generated/QuelvoProduct.wxi @ONLY)
