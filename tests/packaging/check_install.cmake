# cmake -DBUILD_DIR=… -DSOURCE_DIR=… -DPREFIX=… -P check_install.cmake
# Installs the built program into PREFIX (emptied first) and checks what a desktop and a package
# manager see there: exactly the expected files, runnable tools, the templates as shipped, icons of
# the size their folder claims, and a menu entry and metainfo that their validators accept and that
# name the installed command and icon.
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR SOURCE_DIR PREFIX)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(failures "")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(app_id cn.qinghe.repair)
set(icon_sizes 16 32 48 64 128 256)
set(expected
    bin/qinghe
    bin/qinghe-admin
    share/qinghe/templates/qj.grd
    share/qinghe/templates/yh.grd
    share/qinghe/templates/pg.grd
    share/applications/${app_id}.desktop
    share/metainfo/${app_id}.metainfo.xml
    share/icons/hicolor/scalable/apps/qinghe.svg)
foreach(size ${icon_sizes})
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/qinghe.png)
endforeach()

# Nothing missing, nothing extra (a library or a test program would end up in the package too).
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
foreach(path ${expected})
    if(NOT path IN_LIST installed)
        fail("missing: ${path}")
    endif()
endforeach()
foreach(path ${installed})
    if(NOT path IN_LIST expected)
        fail("not expected: ${path}")
    endif()
endforeach()

# The tools run from the prefix: the admin tool without a command prints its usage.
execute_process(COMMAND "${PREFIX}/bin/qinghe-admin" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "用法")
    fail("bin/qinghe-admin without a command: exit ${rc}, ${err}")
endif()
execute_process(COMMAND test -x "${PREFIX}/bin/qinghe" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    fail("bin/qinghe is not an executable file")
endif()

foreach(template qj yh pg)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE_DIR}/templates/${template}.grd"
        "${PREFIX}/share/qinghe/templates/${template}.grd" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        fail("share/qinghe/templates/${template}.grd differs from templates/${template}.grd")
    endif()
endforeach()

# A PNG gives its width and height in its header (bytes 16 to 23, big-endian).
foreach(size ${icon_sizes})
    set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/qinghe.png")
    if(EXISTS "${png}")
        file(READ "${png}" header LIMIT 24 HEX)
        string(SUBSTRING "${header}" 0 16 signature)
        string(SUBSTRING "${header}" 32 8 width)
        string(SUBSTRING "${header}" 40 8 height)
        math(EXPR width "0x${width}")
        math(EXPR height "0x${height}")
        if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
            fail("${size}x${size}/apps/qinghe.png is not a ${size}x${size} PNG (${width}x${height})")
        endif()
    endif()
endforeach()

# The menu entry: valid, starting an installed command, with an icon in the theme and both names.
set(desktop "${PREFIX}/share/applications/${app_id}.desktop")
if(EXISTS "${desktop}")
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${desktop}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
        fail("desktop-file-validate: ${out}")
    endif()
    file(STRINGS "${desktop}" exec_line ENCODING UTF-8 REGEX "^Exec=")
    string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" command "${exec_line}")
    if(NOT EXISTS "${PREFIX}/bin/${command}")
        fail("the menu entry starts '${command}', which is not in bin/")
    endif()
    file(STRINGS "${desktop}" icon_line ENCODING UTF-8 REGEX "^Icon=")
    string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
    if(NOT EXISTS "${PREFIX}/share/icons/hicolor/scalable/apps/${icon}.svg")
        fail("the menu entry's icon '${icon}' is not in the icon theme")
    endif()
    file(STRINGS "${desktop}" names ENCODING UTF-8 REGEX "^Name(\\[[a-zA-Z_]+\\])?=")
    if(NOT "Name=青禾家电维修管理系统" IN_LIST names OR NOT names MATCHES "Name\\[en\\]=")
        fail("the menu entry lacks its Chinese or English name: ${names}")
    endif()
endif()

# The metainfo: valid, and launching the installed menu entry.
set(metainfo "${PREFIX}/share/metainfo/${app_id}.metainfo.xml")
if(EXISTS "${metainfo}")
    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic "${metainfo}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        fail("appstreamcli validate: ${out}")
    endif()
    file(READ "${metainfo}" text)
    if(NOT text MATCHES "<launchable type=\"desktop-id\">${app_id}\\.desktop</launchable>")
        fail("the metainfo does not launch ${app_id}.desktop")
    endif()
endif()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "The installed layout in ${PREFIX} is wrong:\n${failures}")
endif()
message(STATUS "installed layout in ${PREFIX}: ok")
