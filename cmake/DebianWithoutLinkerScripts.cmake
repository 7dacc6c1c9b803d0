# Run by cpack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS): CPack gives a package
# that installs libraries into /usr/lib a postinst and a postrm that run ldconfig, and has no switch
# for it. They are taken out of libregioncatalog1, whose triggers file (activate-noawait ldconfig)
# has libc-bin's trigger refresh the linker cache instead, and whose removal then leaves nothing.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${deb} NAME)
    if(NOT name MATCHES "^libregioncatalog1_")
        continue()
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/without-linker-scripts)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${DPKG_DEB} -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip -b ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
