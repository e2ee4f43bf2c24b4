# 64-bit Windows: the same sources, for machines whose Wine can run no 32-bit
# code.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triplet x86_64-w64-mingw32)
set(wine_names wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
