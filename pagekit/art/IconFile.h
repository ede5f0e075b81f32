#pragma once
// An .ico file from the program's own pictures: one 32-bit image per size,
// each with its alpha channel and a matching transparency mask.
#include <cstdint>
#include <vector>

#include "pagekit/art/Pictures.h"

namespace tw {

std::vector<uint8_t> WriteIconFile(const std::vector<Picture>& pictures);

// The program icon as the executable carries it, in the sizes the shell asks for.
std::vector<uint8_t> ProgramIconFile();

}  // namespace tw
