// SPDX-License-Identifier: MIT
#include "Run.h"

int main(int argc, char** argv) {
    return ipblocks::cli::Run(argc, argv);
}
