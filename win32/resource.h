// SPDX-License-Identifier: MIT
#pragma once

// Resource names, shared by the program and its resource script.
#define IDB_OKGLYPH 101
#define IDB_OKGLYPH_LARGE 102
#define MAINICON_NAME L"MAINICON"
