# Installation layout and the Debian package (cpack -G DEB; scripts/package-deb.sh builds and checks it).
include(GNUInstallDirs)

set(QINGHE_APP_ID cn.qinghe.repair)
set(QINGHE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
# Folders made by the install are world-readable whatever the builder's umask (a package's must be).
set(QINGHE_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${QINGHE_DIRECTORY_PERMISSIONS})

install(TARGETS qinghe-bin qinghe-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for the print templates here when the shop holds none of its own.
install(FILES templates/qj.grd templates/yh.grd templates/pg.grd
    DESTINATION ${CMAKE_INSTALL_DATADIR}/qinghe/templates)
install(FILES ${QINGHE_PACKAGING_DIR}/${QINGHE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QINGHE_PACKAGING_DIR}/${QINGHE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QINGHE_PACKAGING_DIR}/icons/qinghe.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
    install(FILES ${QINGHE_PACKAGING_DIR}/icons/${size}/qinghe.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The package's version is the newest release the metainfo announces, so the two never disagree.
file(STRINGS ${QINGHE_PACKAGING_DIR}/${QINGHE_APP_ID}.metainfo.xml QINGHE_RELEASE_LINES ENCODING UTF-8 REGEX "<release version=")
list(GET QINGHE_RELEASE_LINES 0 QINGHE_NEWEST_RELEASE)
string(REGEX REPLACE ".*<release version=\"([^\"]+)\".*" "\\1" QINGHE_PACKAGE_VERSION "${QINGHE_NEWEST_RELEASE}")

set(QINGHE_PACKAGE_MAINTAINER "青禾软件 <support@qinghe.invalid>" CACHE STRING
    "Maintainer field of the Debian package: a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qinghe)
set(CPACK_PACKAGE_VERSION ${QINGHE_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "青禾")
set(CPACK_PACKAGE_CONTACT "${QINGHE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${QINGHE_DIRECTORY_PERMISSIONS})
# The build carries debug information; the package does not need it.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QINGHE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[青禾家电维修管理系统 / Qinghe Appliance Repair
小型家电维修店的桌面管理程序：登记送修的家电，在看板上跟踪每一单维修，
记录配件和费用，取机时结算，管理客户、员工、配件库存、日常收支、用户与权限，
打印单据，备份和恢复加密保存的数据。附带管理工具 qinghe-admin。

A desktop program that runs a small home-appliance repair shop: register
appliances for repair, follow each job on a colour-coded board, record parts
and fees, settle when the customer collects, keep customers, employees, parts
stock, the ledger, accounts and permissions, print the shop's documents, and
back up and restore its encrypted data. Comes with the qinghe-admin tool.]=])

# What the program needs beyond the libraries it loads itself: Qt's own Chinese texts for its dialogs, a
# font that has the Chinese characters, and zlib, which the backup archives reach through minizip. (The
# desktop's windowing plugin comes with libqt6gui6.)
set(QINGHE_RUNTIME_EXTRAS "qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, zlib1g")
find_program(QINGHE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QINGHE_DPKG_SHLIBDEPS)
    # The library packages and their lowest versions, computed from the binaries.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QINGHE_RUNTIME_EXTRAS}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6core6, libqt6gui6, libqt6widgets6, libqt6printsupport6, libqt6charts6, \
libsqlcipher0, libsodium23, libminizip1, libpq5, libc6, libstdc++6, libgcc-s1, ${QINGHE_RUNTIME_EXTRAS}")
endif()
# A shop on a PostgreSQL server is backed up and restored with the server's pg_dump and pg_restore; a
# shop on its encrypted file never needs them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client")
include(CPack)
