// iconmake FILE: writes the program icon, drawn by the program's own code,
// as an .ico file (app/resources/Tidewall.ico is made with it).
#include <cstdio>

#include "pagekit/art/IconFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: iconmake FILE.ico\n");
    return 2;
  }
  const std::vector<uint8_t> icon = tw::ProgramIconFile();
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(icon.data(), 1, icon.size(), file) != icon.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "iconmake: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
