// The host files the video BIOS needs: a font file read line by line, and a picture
// written as a PNG through libpng (in the program: its pages are read in only when a
// PNG is written). Program thread; nothing here knows the PC.
//
//   read_lines(path, each)   each line without its end, until each returns false or
//                            the file ends; false when the file cannot be read
//   write_png(path, width, height, row)   an 8-bit RGB picture; row(y, out) fills the
//                            3 * width bytes of row y; 0 when written, else the errno
//                            (ENOSYS: built without libpng)
#ifndef PC_HOST_IMAGE_FILES_H
#define PC_HOST_IMAGE_FILES_H

#include <cstdint>
#include <functional>
#include <string>

namespace pc::host {

bool read_lines(const std::string& path, const std::function<bool(const std::string&)>& each);
int write_png(const std::string& path, int width, int height,
              const std::function<void(int, uint8_t*)>& row);

}  // namespace pc::host

#endif
