#include "pagekit/art/IconFile.h"

#include <algorithm>

#include "common/LittleEndian.h"

namespace tw {
namespace {

// The image of one entry: a bitmap header (twice the height: colour and
// mask), the colour rows bottom-up with straight alpha, then the mask rows.
std::vector<uint8_t> EntryImage(const Picture& picture) {
  const int size = picture.size;
  const uint32_t maskStride = ((size + 31) / 32) * 4;
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, static_cast<uint32_t>(size));
  Put32(image, static_cast<uint32_t>(size * 2));
  Put16(image, 1);
  Put16(image, 32);
  Put32(image, 0);
  Put32(image, static_cast<uint32_t>(size * size * 4) + maskStride * size);
  for (int i = 0; i < 4; ++i) Put32(image, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const uint32_t p = picture.pixels[static_cast<size_t>(y) * size + x];
      const uint32_t a = p >> 24;
      auto straight = [&](int shift) -> uint8_t {
        return a ? static_cast<uint8_t>(std::min<uint32_t>(255, ((p >> shift) & 255) * 255 / a)) : 0;
      };
      image.push_back(straight(0));
      image.push_back(straight(8));
      image.push_back(straight(16));
      image.push_back(static_cast<uint8_t>(a));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < size; ++x)
      if ((picture.pixels[static_cast<size_t>(y) * size + x] >> 24) == 0) row[x / 8] |= 0x80 >> (x % 8);
    image.insert(image.end(), row.begin(), row.end());
  }
  return image;
}

}  // namespace

std::vector<uint8_t> WriteIconFile(const std::vector<Picture>& pictures) {
  std::vector<std::vector<uint8_t>> images;
  for (const Picture& picture : pictures) images.push_back(EntryImage(picture));
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 1);  // an icon
  Put16(file, static_cast<uint32_t>(pictures.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int size = pictures[i].size;
    file.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    file.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  return file;
}

std::vector<uint8_t> ProgramIconFile() {
  std::vector<Picture> pictures;
  for (const int size : {16, 20, 24, 32, 40, 48, 64}) pictures.push_back(DrawProgramIcon(size));
  return WriteIconFile(pictures);
}

}  // namespace tw
