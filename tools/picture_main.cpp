// uisvr-picture: converts between PNG files and the panel's BMP pictures, and
// turns a panel frame into a PNG screenshot.
//
// Exit status: 0 done, 1 a file could not be read or written, 2 wrong usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tools/picture.h"

namespace {

// main returns these to the shell through usage_error() and failed(), so scripts can tell a bad
// command line from a file that failed.
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;

// Comes to 28: 160x128 times 28 is 4480x3584, or 16056320 pixels, while 29 would pass the limit of
// 16777216 although both sides would still be under 8192.
constexpr int max_scale = pic::max_frame_magnification();

const std::string usage_text =
    "usage: uisvr-picture COMMAND ARGS...\n"
    "  png2bmp IN.png OUT.bmp [WIDTHxHEIGHT]   PNG to a panel BMP, scaled to the size if given\n"
    "  bmp2png IN.bmp OUT.png                  panel BMP to PNG\n"
    "  frame2png IN.frame OUT.png [--scale N]  a 61440-byte panel frame to PNG, each pixel\n"
    "                                          N x N (1 to " + std::to_string(max_scale) +
    ", default 1)\n"
    "  --help                                  this text\n"
    "Pictures have at most " + std::to_string(pic::max_picture_side) + " pixels a side and " +
    std::to_string(pic::max_picture_pixels) + " in all.\n";

// Returns the exit status so that a caller can report and leave in one statement. The usage text
// goes to stderr here, while --help prints it to stdout.
int usage_error(const std::string &message) {
  fprintf(stderr, "uisvr-picture: %s\n%s", message.c_str(), usage_text.c_str());
  return exit_usage;
}

int failed(const std::string &message) {
  fprintf(stderr, "uisvr-picture: %s\n", message.c_str());
  return exit_failed;
}

// A positive decimal number no larger than `max`, the whole of `text`.
bool parse_positive(const std::string &text, int max, int *value) {
  // At most nine digits keeps the value within a 32-bit int, so atoi cannot overflow. Signs,
  // spaces and trailing letters are refused, but leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int v = std::atoi(text.c_str());
  // "0" passes the digit check and is refused here. *value is written only on success, so a
  // caller's default survives a bad number.
  if (v < 1 || v > max) return false;
  *value = v;
  return true;
}

// Splits at the first 'x', so "160x128x2" fails because "128x2" is not all digits. *width may
// already be set when the height is refused. The last test catches sizes such as 8192x8192, where
// each side is allowed but the pixel count is not.
bool parse_size(const std::string &text, int *width, int *height) {
  const size_t x = text.find('x');
  return x != std::string::npos &&
         parse_positive(text.substr(0, x), pic::max_picture_side, width) &&
         parse_positive(text.substr(x + 1), pic::max_picture_side, height) &&
         pic::size_fits(*width, *height);
}

int png2bmp(const std::vector<std::string> &args) {
  if (args.size() < 2 || args.size() > 3)
    return usage_error("png2bmp takes IN.png OUT.bmp [WIDTHxHEIGHT]");
  // Zero stands for "no size given"; parse_size() never accepts a zero, so the two cannot be
  // confused.
  int width = 0, height = 0;
  if (args.size() == 3 && !parse_size(args[2], &width, &height))
    return usage_error("bad size \"" + args[2] + "\" (expected e.g. 160x128; at most " +
                       std::to_string(pic::max_picture_side) + " a side and " +
                       std::to_string(pic::max_picture_pixels) + " pixels)");
  pic::Image img;
  std::string error;
  // The library's messages already begin with the path, so none is added here.
  if (!pic::read_png(args[0], &img, &error)) return failed(error);
  if (width && (width != img.width || height != img.height)) img = pic::scale_to(img, width, height);
  if (!pic::write_panel_bmp(args[1], img, &error)) return failed(error);
  return 0;
}

int bmp2png(const std::vector<std::string> &args) {
  if (args.size() != 2) return usage_error("bmp2png takes IN.bmp OUT.png");
  pic::Image img;
  std::string error;
  if (!pic::read_panel_bmp(args[0], &img, &error)) return failed(error);
  if (!pic::write_png(args[1], img, &error)) return failed(error);
  return 0;
}

int frame2png(const std::vector<std::string> &args) {
  int scale = 1;
  std::vector<std::string> files;
  // The option may stand before, between or after the file names; if it is repeated, the last
  // value counts.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--scale") {
      // The test for a missing number must come first, as it keeps args[i + 1] inside the vector.
      if (i + 1 == args.size() || !parse_positive(args[i + 1], max_scale, &scale))
        return usage_error("--scale needs a number from 1 to " + std::to_string(max_scale) +
                           " (" + std::to_string(max_scale) + " makes " +
                           std::to_string(pic::panel_width * max_scale) + "x" +
                           std::to_string(pic::panel_height * max_scale) +
                           ", the largest picture this tool writes)");
      // Steps over the number, which would otherwise be taken for a file name.
      ++i;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return usage_error("frame2png takes IN.frame OUT.png [--scale N]");

  FILE *f = fopen(files[0].c_str(), "rb");
  if (!f) return failed(files[0] + ": " + strerror(errno));
  // One byte more than a frame, to tell a longer file from a frame.
  std::vector<uint8_t> frame(pic::panel_frame_bytes + 1);
  const size_t got = fread(frame.data(), 1, frame.size(), f);
  fclose(f);
  if (got != pic::panel_frame_bytes) {
    // Reading stops one byte past a frame, so the real length of a longer file is not known.
    const std::string bytes = got > pic::panel_frame_bytes
                                  ? "more than " + std::to_string(pic::panel_frame_bytes)
                                  : std::to_string(got);
    return failed(files[0] + ": not a panel frame: " + bytes + " bytes, a frame has " +
                  std::to_string(pic::panel_frame_bytes));
  }
  // Passes got, not frame.size(): the buffer is one byte larger than a frame, and frame_to_image()
  // returns an empty picture for any other size.
  const pic::Image img = pic::magnify(pic::frame_to_image(frame.data(), got), scale);
  std::string error;
  if (!pic::write_png(files[1], img, &error)) return failed(error);
  return 0;
}

int run(int argc, char **argv) {
  if (argc < 2) return usage_error("no command given");
  const std::string command = argv[1];
  // The argc check above keeps this range valid; with a command alone it is empty. args[0] is
  // therefore the first word after the command.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    fputs(usage_text.c_str(), stdout);
    return 0;
  }
  if (command == "png2bmp") return png2bmp(args);
  if (command == "bmp2png") return bmp2png(args);
  if (command == "frame2png") return frame2png(args);
  return usage_error("unknown command \"" + command + "\"");
}

}  // namespace

// Every size is checked before it is allocated; memory can still run out
// under a tight limit, and that is a failure with a message, not an abort.
int main(int argc, char **argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    // bad_alloc derives from std::exception, so this handler has to stand before the general one
    // to give its own message.
    return failed("out of memory");
  } catch (const std::exception &e) {
    return failed(e.what());
  }
}
