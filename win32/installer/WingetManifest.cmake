# Run by CPack after each of its generators, before it copies the packages
# out: for the installer the NSIS one made, winget's manifest, with the
# installer's SHA-256, into winget/ beside the packages.
foreach(file IN LISTS CPACK_PACKAGE_FILES)
    if(file MATCHES "\\.exe$")
        execute_process(
            COMMAND "${CPACK_IPBLOCKS_PYTHON}" "${CPACK_IPBLOCKS_WINGET_SCRIPT}" "${CPACK_PACKAGE_DIRECTORY}/winget"
                    "${CPACK_PACKAGE_VERSION}" "${CPACK_IPBLOCKS_RELEASE_DATE}"
                    "${CPACK_IPBLOCKS_HOMEPAGE}" "${CPACK_IPBLOCKS_DOWNLOAD_URL}"
                    "${CPACK_IPBLOCKS_BUGTRACKER_URL}"
                    "${file}:${CPACK_IPBLOCKS_WINGET_ARCHITECTURE}:${CPACK_IPBLOCKS_DISPLAY_NAME}"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
