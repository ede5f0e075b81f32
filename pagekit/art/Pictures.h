#pragma once
// The program's own pictures, drawn by code at any size: the program icon (a
// shield with a wave), the home page's round button in its normal and
// pressed states, and the options page's flag. Each is a square of
// premultiplied 32-bit pixels (0xAARRGGBB), top row first, ready for an icon.
#include <cstdint>
#include <vector>

namespace tw {

struct Picture {
  int size = 0;
  std::vector<uint32_t> pixels;  // size * size
};

Picture DrawProgramIcon(int size);
Picture DrawRoundButton(int size, bool pressed);
Picture DrawFlag(int size);

}  // namespace tw
