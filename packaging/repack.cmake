# SPDX-License-Identifier: MIT
# Run by cpack on every package it made (CPACK_POST_BUILD_SCRIPTS): the
# package is made again by dpkg-deb from its own contents, with every folder
# 0755, every file 0644 or, executable, 0755, owned by root, and its time
# stamps SOURCE_DATE_EPOCH, so that neither the builder's umask nor the
# moment of the build shows in it.
foreach(_deb ${CPACK_PACKAGE_FILES})
    if(NOT _deb MATCHES "\\.deb$")
        continue()
    endif()
    set(_tree "${_deb}.tree")
    file(REMOVE_RECURSE "${_tree}")
    execute_process(COMMAND dpkg-deb -R "${_deb}" "${_tree}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find "${_tree}" -type d -exec chmod 0755 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find "${_tree}" -type f -perm -u+x -exec chmod 0755 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find "${_tree}" -type f -not -perm -u+x -exec chmod 0644 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${_deb}")
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -b "${_tree}" "${_deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${_tree}")
endforeach()
