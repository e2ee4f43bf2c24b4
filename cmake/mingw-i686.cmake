# 32-bit Windows, the platform the program was made for.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triplet i686-w64-mingw32)
set(wine_names wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
