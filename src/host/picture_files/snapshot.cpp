// The snapshot files.
#include "host/picture_files/snapshot.h"

#include <fstream>

#include "host/picture_files/png_file.h"

namespace keldrav {

std::optional<std::string> writeSnapshot(const std::string& dir, const std::string& name,
                                         const VideoState& state) {
  const std::string base = dir + "/" + name;
  {
    std::ofstream text(base + ".txt", std::ios::binary | std::ios::trunc);
    text << textSnapshot(state);
    text.flush();
    if (!text)
      return "cannot write the snapshot " + base + ".txt";
  }
  if (!writePng(state, base + ".png"))
    return "cannot write the snapshot " + base + ".png";
  return std::nullopt;
}

}  // namespace keldrav
