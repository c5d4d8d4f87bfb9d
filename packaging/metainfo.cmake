# SPDX-License-Identifier: MIT
# Writes the AppStream metainfo: cmake -DIN=template -DOUT=file -DVERSION=1.0
#   -DHOMEPAGE=url -DSCREENSHOTS=url -P metainfo.cmake
# The home page and the screenshots are named only when their address is set.
function(xml_text out value)
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(ZUNT_METAINFO_URLS "")
if(HOMEPAGE)
    xml_text(_url "${HOMEPAGE}")
    set(ZUNT_METAINFO_URLS "\n  <url type=\"homepage\">${_url}</url>")
endif()
set(ZUNT_METAINFO_SCREENSHOTS "")
if(SCREENSHOTS)
    string(REGEX REPLACE "/+$" "" _base "${SCREENSHOTS}")
    xml_text(_base "${_base}")
    set(ZUNT_METAINFO_SCREENSHOTS "
  <screenshots>
    <screenshot type=\"default\">
      <caption>The main menu</caption>
      <caption xml:lang=\"bg\">Главното меню</caption>
      <image type=\"source\" width=\"680\" height=\"512\">${_base}/main-menu.png</image>
    </screenshot>
    <screenshot>
      <caption>A game in progress</caption>
      <caption xml:lang=\"bg\">Игра в ход</caption>
      <image type=\"source\" width=\"680\" height=\"512\">${_base}/game.png</image>
    </screenshot>
  </screenshots>")
endif()
set(PROJECT_VERSION "${VERSION}")
configure_file("${IN}" "${OUT}" @ONLY)
